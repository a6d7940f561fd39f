#include "rename/journal/JournalRules.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "rename/PathSpelling.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalRecord.h"

namespace {

bool IsDriveLetter(wchar_t unit)
{
    return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

// Whether every name from `at` on, between single backslashes, is one a folder can hold.
bool AreNames(const std::wstring& path, std::size_t at)
{
    while (true) {
        const std::size_t slash = path.find(L'\\', at);
        if (!IsPlainName(path.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at))) {
            return false;
        }
        if (slash == std::wstring::npos) {
            return true;
        }
        at = slash + 1;
    }
}

// Whether `to` lies in the folder `from` lies in.
bool InFolderOf(const std::wstring& to, const std::wstring& from)
{
    return SamePath(FolderOf(to), FolderOf(from));
}

// A folder a temporary name is asked for in: a full path, or a root ("X:", "X:\", or
// "\\server\share", where a file of the share's root lies).
bool IsJournalFolder(const std::wstring& folder)
{
    if ((folder.size() == 2 || (folder.size() == 3 && folder[2] == L'\\')) && IsDriveLetter(folder[0]) &&
        folder[1] == L':') {
        return true;
    }
    // Its own name may be any a folder can hold: only a path's last name can stand for a device.
    return IsJournalPath(folder + L"\\x");
}

bool IsTemporaryPath(const std::wstring& path)
{
    return IsJournalPath(path) && IsTemporaryName(NameOf(path));
}

} // namespace

bool IsJournalPath(const std::wstring& path)
{
    if (IsDeviceName(NameOf(path))) {
        return false;
    }
    if (path.size() >= 4 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        return AreNames(path, 3);
    }
    // "\\server\share\name": neither part may be "?" or "." (the device namespaces).
    if (path.size() < 2 || path.compare(0, 2, L"\\\\") != 0) {
        return false;
    }
    const std::size_t server = path.find(L'\\', 2);
    const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    return share != std::wstring::npos && AreNames(path, 2);
}

std::wstring BrokenRule(const JournalStep& step)
{
    const std::string name = RecordName(step.kind);
    const std::wstring kind(name.begin(), name.end());
    if (step.kind == RenameObserver::Step::TemporaryName) {
        if (!IsJournalFolder(step.from)) {
            return L"the folder is not a full path";
        }
        if (!step.to.empty() || step.detail.empty() ||
            !std::all_of(step.detail.begin(), step.detail.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return L"a temporary name's record holds a folder and a time";
        }
        return {};
    }
    if (step.kind == RenameObserver::Step::Recycle) {
        return IsJournalPath(step.from) && step.to.empty() && step.detail.empty()
                   ? std::wstring()
                   : L"a recycled entry's record holds its full path alone";
    }
    if (step.kind == RenameObserver::Step::MoveAside) {
        if (!IsJournalPath(step.from) || !IsTemporaryPath(step.to) || !InFolderOf(step.to, step.from)) {
            return L"a file is moved aside only to a temporary name in its own folder";
        }
        return IsWellFormedIdentity(step.detail) ? std::wstring() : L"the identity is not one the writer makes";
    }
    if (!step.detail.empty()) {
        return L"a " + kind + L" record has no fourth field";
    }
    if (step.kind == RenameObserver::Step::Rename) {
        // A rename the naming step gave no path is recorded with none, and fails.
        return IsTemporaryPath(step.from) && (step.to.empty() || (IsJournalPath(step.to) && InFolderOf(step.to, step.from)))
                   ? std::wstring()
                   : L"a rename goes from a temporary name to a path in the same folder";
    }
    if (step.kind == RenameObserver::Step::MoveBack) {
        return IsTemporaryPath(step.from) && IsJournalPath(step.to) && InFolderOf(step.to, step.from)
                   ? std::wstring()
                   : L"a move back goes from a temporary name to a path in the same folder";
    }
    // RenameObserver::Step::Return
    return IsJournalPath(step.from) && IsTemporaryPath(step.to) && InFolderOf(step.to, step.from)
               ? std::wstring()
               : L"a return goes from a path to a temporary name in the same folder";
}

// A temporary name is asked for in the folder of a file about to move aside, which the writer
// plans before the first move of its group: a "name" record whose folder no move aside (planned,
// or taken) leaves from is not the writer's, unless it failed (the file it was for stops the
// batch before its move is planned). Those after the last recorded move aside are the batch's last
// asks, whose moves it may never have got to record, or whose plan a lost tail cut short. Empty,
// or why not and the line.
std::wstring BrokenNamingRule(const JournalContents& journal, const std::set<std::wstring>& plannedAsideFolders,
                             std::size_t& line)
{
    std::set<std::wstring> asideFolders = plannedAsideFolders;
    std::size_t lastAside = 0;
    for (std::size_t k = 0; k < journal.steps.size(); ++k) {
        const JournalStep& step = journal.steps[k];
        if (step.kind == RenameObserver::Step::MoveAside) {
            asideFolders.insert(CaseFolded(FolderOf(step.from)));
            lastAside = step.recorded ? k + 1 : lastAside;
        }
    }
    for (std::size_t k = 0; k < lastAside; ++k) {
        const JournalStep& step = journal.steps[k];
        if (step.kind != RenameObserver::Step::TemporaryName || step.outcome == JournalStep::Outcome::Failed) {
            continue;
        }
        std::wstring folder = CaseFolded(step.from);
        if (folder.size() == 3 && folder[2] == L'\\') {
            folder.pop_back();
        }
        if (asideFolders.count(folder) == 0) {
            line = step.line;
            return L"a temporary name asked for in a folder no file moves aside from";
        }
    }
    return {};
}
