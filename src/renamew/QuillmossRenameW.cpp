// QuillmossRenameW.exe: the rename window, for people who rename where they see their files; it
// takes the paths as QuillmossRename.exe does.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bulkrename/RenameCommandLine.h"
#include "bulkrename/RunReport.h"
#include "renamew/RenameWindow.h"
#include "shellext/MenuIdentity.h"

namespace {

constexpr wchar_t usage[] =
    L"Usage: QuillmossRenameW PATH...\n"
    L"       QuillmossRenameW --list FILE\n"
    L"\n"
    L"Shows what renaming the files and folders to A, B, C\u2026 would do, and renames them when you\n"
    L"press Rename. A list names one path a line (UTF-8, UTF-16 with a byte-order mark, or the\n"
    L"system's code page).";

constexpr wchar_t deleteListOption[] = L"--delete-list";

// Takes --delete-list out of the arguments (it is the window's alone) and says whether it was there.
bool TakeDeleteList(std::vector<std::wstring>& arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), L"--");
    const auto option = std::find(arguments.begin(), end, deleteListOption);
    if (option == end) {
        return false;
    }
    arguments.erase(option);
    return true;
}

// Whether `list` is a list Explorer's menu wrote: a qml*.tmp file right in the user's temporary
// folder. --delete-list deletes no other file, whatever the command line names.
bool IsMenuList(const std::wstring& list)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || list.size() <= length ||
        CompareStringOrdinal(list.c_str(), static_cast<int>(length), folder, static_cast<int>(length), TRUE) !=
            CSTR_EQUAL) {
        return false;
    }
    const std::wstring name = list.substr(length);
    return name.size() > 7 && name.find_first_of(L"\\/") == std::wstring::npos &&
           CompareStringOrdinal(name.c_str(), 3, menuListPrefix, 3, TRUE) == CSTR_EQUAL &&
           CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".tmp", 4, TRUE) == CSTR_EQUAL;
}

// A message where no window of the program's is open; nothing has moved.
void Tell(const std::wstring& text, UINT icon)
{
    MessageBoxW(nullptr, text.c_str(), L"Quillmoss Rename", MB_OK | icon);
}

// Why the window cannot take this command line, or nothing when it can.
std::wstring ProblemOf(const RenameRequest& request)
{
    if (request.action == RenameRequest::Action::BadUsage) {
        return request.problem;
    }
    if (request.action != RenameRequest::Action::Rename || request.verbose || request.ownJournal.none ||
        !request.ownJournal.file.empty()) {
        return L"the window takes the paths to rename, or --list FILE; the other options are QuillmossRename's";
    }
    return {};
}

int RunProgram(int show)
{
    std::vector<std::wstring> arguments = SplitArguments(GetCommandLineW());
    const bool deleteLists = TakeDeleteList(arguments);
    RenameRequest request = ParseRenameRequest(arguments);
    // The paths are read: the lists are done with, whether the window opens or not.
    for (const std::wstring& list : deleteLists ? request.lists : std::vector<std::wstring>()) {
        if (IsMenuList(list)) {
            DeleteFileW(list.c_str());
        }
    }
    if (request.action == RenameRequest::Action::Help) {
        Tell(usage, MB_ICONINFORMATION);
        return 0;
    }
    const std::wstring problem = ProblemOf(request);
    if (!problem.empty()) {
        Tell(L"Nothing was renamed: " + problem + L".\n\n" + usage, MB_ICONERROR);
        return badUsageExitCode;
    }
    std::wstring notes;
    for (const std::wstring& list : request.listsNamingThemselves) {
        notes += (notes.empty() ? L"" : L" ") + (L"The list " + list + L" names itself; it is left out.");
    }
    RenameWindow window(std::move(request.paths), std::move(notes));
    if (!window.Run(show)) {
        Tell(L"The window cannot be opened; nothing was renamed.", MB_ICONERROR);
        return internalErrorExitCode;
    }
    return window.ExitCode();
}

} // namespace

// The command line comes from GetCommandLineW, so WinMain's own text is not used.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    // Whatever escapes the engine has put the files it moved back; what is left is to say so.
    try {
        return RunProgram(show);
    } catch (const std::exception& exception) {
        const std::string what = exception.what();
        Tell(L"Internal error: " + std::wstring(what.begin(), what.end()), MB_ICONERROR);
    } catch (...) {
        Tell(L"Internal error", MB_ICONERROR);
    }
    return internalErrorExitCode;
}
