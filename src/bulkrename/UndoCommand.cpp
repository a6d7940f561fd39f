#include "bulkrename/UndoCommand.h"

#include <windows.h>

#include <set>
#include <utility>
#include <vector>

#include "diagnostics/DiagnosticStream.h"
#include "platform/FindHandle.h"
#include "rename/FilesRenamerRestore.h"
#include "rename/KeptNames.h"
#include "rename/OperationResult.h"
#include "rename/PathSpelling.h"
#include "rename/RenamePrediction.h"
#include "bulkrename/ChosenJournal.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/Recovery.h"
#include "bulkrename/ReportLine.h"
#include "bulkrename/RunReport.h"
#include "bulkrename/RunWatcher.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalReplay.h"
#include "rename/journal/RenameJournal.h"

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

// The files an undo moves, and those it leaves.
struct UndoPlan {
    PathList paths;
    std::vector<std::wstring> names;
    std::int32_t left = 0;
};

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
void KeepNamesOfFilesLeftAlone(std::vector<BatchFile>& moving, const std::vector<std::wstring>& held, std::int32_t& left)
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
        ++left;
        ReportLine(L"left alone, its old name is held by a file left alone: ", file.finalPath, L" (old name: ", file.oldPath);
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
        NoteHowFilesAreToldApart(file.identity, file.finalPath, weakNoted);
        // Only the file the batch renamed goes back; whatever took its name since is left alone.
        if (AtNameTheBatchGave(file, volumes)) {
            moving.push_back(std::move(file));
        } else if (Exists(file.oldPath) && FileIdentity(file.oldPath, volumes) == file.identity) {
            ReportLine(L"already at its old name: ", file.oldPath);
        } else {
            ++plan.left;
            if (!file.identity.empty()) {
                leftAlone.insert(file.identity);
            }
            ReportLine(L"changed since the batch, left alone: ", file.finalPath, L" (old name: ", file.oldPath);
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
    KeepNamesOfFilesLeftAlone(moving, held, plan.left);
    for (BatchFile& file : moving) {
        plan.names.push_back(NameOf(file.oldPath));
        plan.paths.push_back(std::move(file.finalPath));
    }
    return plan;
}

} // namespace

int RunUndo(const std::wstring& journalPath, bool dryRun, const JournalChoice& ownJournal, bool verbose)
{
    JournalContents journal;
    if (!LoadUsableJournal(journalPath, "undo", journal)) {
        return badUsageExitCode;
    }
    if (!journal.finished) {
        const std::string path = ConsoleText(journalPath);
        ErrorPrintf("QuillmossRename: the batch of %s never finished; put its files back with: "
                                   "QuillmossRename --recover \"%s\"\n", path.c_str(), path.c_str());
        return badUsageExitCode;
    }

    UndoPlan plan = PlanUndo(journal);
    // The undo itself, on an overlay of the disk: each line is what the run will do.
    const RenamePrediction prediction =
        dryRun ? PredictRestore(plan.paths, plan.names) : RenamePrediction();
    std::int32_t back = 0;
    std::int32_t refused = 0;
    for (std::size_t i = 0; i < prediction.files.size(); ++i) {
        const RenamePrediction::File& file = prediction.files[i];
        switch (file.fate) {
        case RenamePrediction::Fate::Renamed:
            ReportLine(L"", plan.paths[i], L" -> ", file.finalPath, L"");
            ++back;
            break;
        case RenamePrediction::Fate::Missing:
            ReportLine(L"missing: ", plan.paths[i]);
            ++refused;
            break;
        case RenamePrediction::Fate::Refused:
            ReportLine(L"refused: ", plan.paths[i], L" (", file.reason);
            ++refused;
            break;
        }
    }
    for (const JournalStep& step : journal.steps) {
        if (step.kind == RenameObserver::Step::Recycle && step.outcome == JournalStep::Outcome::Done) {
            ReportLine(L"stays in the recycle bin: ", step.from);
        }
    }
    if (dryRun) {
        // The engine probes every file before it moves any, and stops at the first one open.
        if (!prediction.open.empty()) {
            ReportLine(L"open: ", prediction.open);
            DiagnosticStream() << L"would undo nothing: a file of the batch is open" << std::endl;
            return 0;
        }
        if (!prediction.unplaced.empty() || !prediction.cannotMoveAside.empty()) {
            if (!prediction.unplaced.empty()) {
                ReportLine(L"no folder holds: ", prediction.unplaced);
            } else {
                ReportLine(L"cannot move aside: ", prediction.cannotMoveAside, L" (", prediction.cannotMoveAsideReason);
            }
            DiagnosticStream() << L"would undo nothing: a file of the batch cannot be moved aside" << std::endl;
            return 0;
        }
        for (const std::wstring& taken : prediction.taken) {
            ReportLine(L"taken: ", taken);
        }
        DiagnosticStream() << L"would undo: " << back << L" back to their old names, " << plan.left + refused
                           << L" left" << std::endl;
        if (!prediction.taken.empty()) {
            DiagnosticStream() << L"would ask once; after Yes what is taken goes to the recycle bin, after No "
                                  L"nothing is undone"
                               << std::endl;
        }
        return 0;
    }

    OperationResult result;
    SetOperationResult(result, Succeeded, FilesRename, L"", 0, 0);
    RenameJournal own;
    RunWatcher watcher(ownJournal.none ? nullptr : &own, plan.paths.size(), verbose);
    JournalOfRun ofRun;
    if (!plan.paths.empty()) {
        std::wstring problem;
        const std::string action = UndoAction(journalPath);
        if (!ownJournal.none && !OpenOwnJournal(ownJournal, action, own, problem)) {
            ReportProblem("nothing was renamed: ", problem);
            return journalExitCode;
        }
        FilesRenamerRestore restore(nullptr, plan.paths, std::move(plan.names));
        if (watcher.Watching()) {
            restore.Observe(watcher);
        }
        restore.Rename(result);
        if (!ownJournal.none) {
            ofRun = {own.Path(), own.Finish(result)};
        }
        watcher.Finish();
    }
    // A file left alone is one the undo did not do.
    if (plan.left > 0 && (result.statusCode == Succeeded || result.statusCode == SomeFilesFailed)) {
        const std::int32_t failed = result.failedCount + plan.left;
        const std::wstring message = std::to_wstring(failed) + L" files failed to rename.";
        SetOperationResult(result, SomeFilesFailed, FilesRename, message.c_str(), result.succeededCount, failed);
    }
    DiagnosticStream().flush();
    ReportEndOfRun(result, watcher, verbose, ofRun, "undo", [&plan] { NameOpenFile(plan.paths); });
    return result.statusCode;
}

