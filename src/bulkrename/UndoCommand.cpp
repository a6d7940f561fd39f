#include "bulkrename/UndoCommand.h"

#include <utility>
#include <vector>

#include "diagnostics/DiagnosticStream.h"
#include "rename/FilesRenamerRestore.h"
#include "rename/OperationResult.h"
#include "rename/RenamePrediction.h"
#include "bulkrename/ChosenJournal.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/ReportLine.h"
#include "bulkrename/RunReport.h"
#include "bulkrename/RunWatcher.h"
#include "bulkrename/UndoPlan.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalReplay.h"
#include "rename/journal/RenameJournal.h"

namespace {

// The lines that tell what the undo leaves, as the plan found it.
void ReportNotes(const std::vector<UndoNote>& notes)
{
    for (const UndoNote& note : notes) {
        switch (note.kind) {
        case UndoNote::Kind::WeakIdentities:
            ReportLine(L"no lasting file index on this volume: files are told apart by their size and times, as at ",
                       note.path);
            break;
        case UndoNote::Kind::AlreadyBack: ReportLine(L"already at its old name: ", note.oldPath); break;
        case UndoNote::Kind::ChangedSince:
            ReportLine(L"changed since the batch, left alone: ", note.path, L" (old name: ", note.oldPath);
            break;
        case UndoNote::Kind::OldNameHeld:
            ReportLine(L"left alone, its old name is held by a file left alone: ", note.path, L" (old name: ",
                       note.oldPath);
            break;
        }
    }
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
    ReportNotes(plan.notes);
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

