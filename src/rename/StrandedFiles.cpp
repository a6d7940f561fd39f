/*
 * Records files left under temporary names as pairs of their current path and old name, indexed
 * through byFolder by each pair's position in the list, so a folder move rebases only the pairs
 * inside it. Report writes one line for each pair still stranded, then empties both the list and
 * the index.
 */
#include "rename/StrandedFiles.h"

#include "diagnostics/DiagnosticStream.h"
#include "rename/PathSpelling.h"

void StrandedFiles::Add(const std::wstring& where, const std::wstring& oldName)
{
    files.emplace_back(where, oldName);
    byFolder.Add(FolderOf(where), files.size() - 1);
}

void StrandedFiles::Returned(const std::wstring& where)
{
    for (auto& file : files) {
        if (SamePath(file.first, where)) {
            // The pair is blanked rather than erased, so the positions byFolder holds stay valid;
            // Report skips blank paths.
            file.first.clear();
        }
    }
}

void StrandedFiles::FollowMovedFolder(const std::wstring& from, const std::wstring& to)
{
    if (byFolder.Empty()) {
        return;
    }
    // A stranded file's temporary and old names lie in one folder.
    for (const std::size_t k : byFolder.Inside(from)) {
        auto& [where, oldName] = files[k];
        where = Rebased(where, from, to);
        oldName = Rebased(oldName, from, to);
    }
    byFolder.Move(from, to);
}

void StrandedFiles::Report()
{
    for (const auto& [where, oldName] : files) {
        if (where.empty()) {
            continue;
        }
        DiagnosticStream() << L"FilesRenamer::Rename: File left under a temporary name: ";
        WriteUtf8(where, false, DiagnosticStream());
        DiagnosticStream() << L" (old name: ";
        WriteUtf8(oldName, false, DiagnosticStream());
        DiagnosticStream() << L")" << std::endl;
    }
    files.clear();
    byFolder.Clear();
}
