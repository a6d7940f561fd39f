#include "rename/FilesRenamerAlphabetize.h"

#include <shlwapi.h>

#include <utility>

#include "files/FileMachine.h"
#include "files/FileOperation.h"

FilesRenamerAlphabetize::FilesRenamerAlphabetize(HWND owner, const PathList& paths)
    : FilesRenamer(owner, paths), firstLetter(L'A'), lastLetter(L'Z'), currentLetter(L'A'), repeatCount(1)
{
}

FilesRenamerAlphabetize::FilesRenamerAlphabetize(HWND owner, PathList&& paths)
    : FilesRenamer(owner, std::move(paths)), firstLetter(L'A'), lastLetter(L'Z'), currentLetter(L'A'), repeatCount(1)
{
}

std::int32_t FilesRenamerAlphabetize::ComputeNewNames()
{
    std::vector<std::wstring> takenPaths;
    // The letters follow the list as given, whatever order the files moved aside in.
    newNames.resize(oldNames.size());
    for (const std::size_t i : NamingOrder()) {
        // The file sits under its temporary name now, so the look-up fails (and says so); the
        // folder comes from the path text alone: where the file is now, its own folder having
        // perhaps moved aside since. The extension is the one of the path the file was given by,
        // not of a folder's temporary name.
        std::wstring folder;
        {
            const FileMachine record(ownerWindow, oldNames[i]);
            record.GetFolder(folder);
        }
        const std::wstring extension = ExtensionOf(OriginalPathOf(i));

        BatchOutcome::Kept why = BatchOutcome::Kept::NoReason;
        std::wstring newPath = ReachableNewPath(folder, currentLetter, repeatCount, extension, why);
        if (newPath.empty()) {
            NoteKept(i, why);
        }
        NoteTakenPath(i, newPath, takenPaths);
        newNames[i] = std::move(newPath);
        AdvanceLetter();
    }
    return ConfirmOverwrite(takenPaths, 0);
}

void FilesRenamerAlphabetize::AdvanceLetter()
{
    if (currentLetter == lastLetter) {
        ++repeatCount;
        currentLetter = firstLetter;
    } else {
        ++currentLetter;
    }
}

std::wstring ReachableNewPath(const std::wstring& folder, wchar_t letter, std::uint32_t count,
                              const std::wstring& extension, BatchOutcome::Kept& why)
{
    if (extension.find(L'\\') != std::wstring::npos) {
        why = BatchOutcome::Kept::ExtensionInFolderName;
        return {};
    }
    // Names grow by a letter every 26 files: a path longer than the shell accepts is never built,
    // or a large batch would hold gigabytes of letters.
    const std::size_t length = folder.size() + 1 + count + (extension.empty() ? 0 : 1 + extension.size());
    if (length > longestShellPath) {
        why = BatchOutcome::Kept::NewPathTooLong;
        return {};
    }
    std::wstring newPath;
    BuildNewPath(folder, std::wstring(count, letter), extension, newPath);
    return newPath;
}

void BuildNewPath(const std::wstring& folder, const std::wstring& newName, const std::wstring& extension,
                  std::wstring& out)
{
    // Sized once: appended piece by piece, the text would keep up to twice its length in slack,
    // and a batch holds every file's new path at once. Built apart, so `out` may be an input too.
    std::wstring path;
    path.reserve(folder.size() + 1 + newName.size() + (extension.empty() ? 0 : 1 + extension.size()));
    path += folder;
    path += L'\\';
    path += newName;
    if (!extension.empty()) {
        path += L'.';
        path += extension;
    }
    out = std::move(path);
}
