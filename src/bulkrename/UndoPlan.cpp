#include "bulkrename/UndoPlan.h"

#include <windows.h>

#include <set>
#include <utility>

#include "platform/FindHandle.h"
#include "rename/KeptNames.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalReplay.h"

namespace {

bool Exists(const std::wstring& path)
{
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the file the batch renamed stands under the name the batch gave it. A name that differs
// from its old one in case alone reaches the file under either: the name the folder holds tells.
bool AtNameTheBatchGave(const BatchFile& file, KnownVolumes& volumes)
{
    // A file whose identity the journal does not know is never taken for the batch's.
    if (file.identity.empty() || !Exists(file.finalPath) || FileIdentity(file.finalPath, volumes) != file.identity) {
        return false;
    }
    if (!SamePath(file.finalPath, file.oldPath)) {
        return true;
    }
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW(file.finalPath.c_str(), &found));
    return search.IsValid() && NameOf(file.finalPath) == found.cFileName;
}

// Where the engine gives a file of the undo its old name: in the folder it is in now (a folder of
// the batch moves back with what it holds).
std::wstring Destination(const BatchFile& file)
{
    return FolderOf(file.finalPath) + L"\\" + NameOf(file.oldPath);
}

// Whether the folder at `path` holds, at any depth, an entry with one of `identities` (links and
// junctions are entries, not followed). False for a file.
bool HoldsAnyOf(const std::wstring& path, const std::set<std::string>& identities, KnownVolumes& volumes)
{
    std::vector<std::wstring> pending{path};
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW found{};
        const FindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (!search.IsValid()) {
            continue;
        }
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            std::wstring entry = folder;
            entry += L'\\';
            entry += name;
            if (identities.count(FileIdentity(entry, volumes)) != 0) {
                return true;
            }
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                pending.push_back(entry);
            }
        } while (FindNextFileW(search.Get(), &found));
    }
    return false;
}

// A file left alone keeps the name it has, so the file of the batch whose old name that is cannot
// go back either (nothing that was named as left alone may be asked about or recycled): it keeps
// its name too, which may in turn hold another's old name. Each held path counts as a file that
// keeps its name, with no new path.
void KeepNamesOfFilesLeftAlone(std::vector<BatchFile>& moving, const std::vector<std::wstring>& held, UndoPlan& plan)
{
    std::vector<std::wstring> destinations;
    std::vector<std::wstring> names;
    for (const BatchFile& file : moving) {
        destinations.push_back(Destination(file));
        names.push_back(file.finalPath);
    }
    destinations.resize(moving.size() + held.size());
    names.insert(names.end(), held.begin(), held.end());
    std::vector<bool> kept(moving.size(), false);
    for (const std::size_t i : KeepOldNamesFree(destinations, names)) {
        const BatchFile& file = moving[i];
        kept[i] = true;
        ++plan.left;
        plan.notes.push_back({UndoNote::Kind::OldNameHeld, file.finalPath, file.oldPath});
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        if (!kept[i]) {
            if (next != i) {
                moving[next] = std::move(moving[i]);
            }
            ++next;
        }
    }
    moving.resize(next);
}

} // namespace

UndoPlan PlanUndo(const JournalContents& journal)
{
    UndoPlan plan;
    std::vector<BatchFile> moving;
    std::vector<std::wstring> held;
    std::set<std::string> leftAlone;
    KnownVolumes volumes;
    bool weakNoted = false;
    for (BatchFile& file : ReplayBatch(journal)) {
        // Exactly: a batch may have changed no more than the case of a name ("a.txt" to "A.txt").
        if (file.finalPath == file.oldPath) {
            continue;
        }
        if (!weakNoted && IsWeakIdentity(file.identity)) {
            weakNoted = true;
            plan.notes.push_back({UndoNote::Kind::WeakIdentities, file.finalPath, {}});
        }
        // Only the file the batch renamed goes back; whatever took its name since is left alone.
        if (AtNameTheBatchGave(file, volumes)) {
            moving.push_back(std::move(file));
        } else if (Exists(file.oldPath) && FileIdentity(file.oldPath, volumes) == file.identity) {
            plan.notes.push_back({UndoNote::Kind::AlreadyBack, file.finalPath, file.oldPath});
        } else {
            ++plan.left;
            if (!file.identity.empty()) {
                leftAlone.insert(file.identity);
            }
            plan.notes.push_back({UndoNote::Kind::ChangedSince, file.finalPath, file.oldPath});
            if (Exists(file.finalPath)) {
                held.push_back(file.finalPath);
            }
        }
    }
    // A file left alone may stand where another is to go back to, under a name of its own choosing,
    // or inside a folder that stands there.
    for (const BatchFile& file : moving) {
        const std::wstring destination = Destination(file);
        if (!leftAlone.empty() && Exists(destination) &&
            (leftAlone.count(FileIdentity(destination, volumes)) != 0 || HoldsAnyOf(destination, leftAlone, volumes))) {
            held.push_back(destination);
        }
    }
    KeepNamesOfFilesLeftAlone(moving, held, plan);
    for (BatchFile& file : moving) {
        plan.names.push_back(NameOf(file.oldPath));
        plan.paths.push_back(std::move(file.finalPath));
    }
    return plan;
}

