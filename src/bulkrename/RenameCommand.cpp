/*
 * Runs one rename batch. It first warns of this user's unfinished batches, then opens the run's
 * own journal unless --no-journal was given, runs the engine over the paths and closes the journal
 * with the engine's result. Last, it reports how the run ended. The journal is opened before the
 * engine is created, so when it cannot be opened the command returns journalExitCode and nothing
 * has been renamed.
 */
#include "bulkrename/RenameCommand.h"

#include <utility>

#include "diagnostics/DiagnosticStream.h"
#include "rename/OperationRunner.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/RecoverCommand.h"
#include "bulkrename/RunReport.h"
#include "bulkrename/RunWatcher.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/RenameJournal.h"

int RunRename(RenameRequest& request, const std::vector<std::wstring>& arguments)
{
    WarnOfUnfinishedJournals("an earlier");

    RenameJournal journal;
    if (!request.ownJournal.none) {
        std::wstring problem;
        if (!OpenOwnJournal(request.ownJournal, actionRename, journal, problem)) {
            ErrorPrintf("QuillmossRename: %s; nothing was renamed (--journal FILE writes it elsewhere)\n",
                        ConsoleText(problem).c_str());
            return journalExitCode;
        }
    }

    OperationResult result;
    OperationRunner runner;
    runner.pathsSpelled = true;
    // The watcher is handed the journal only when one is written. The engine call with the watcher
    // is used only when the watcher says it is watching.
    RunWatcher watcher(request.ownJournal.none ? nullptr : &journal, request.paths.size(), request.verbose);
    // The list is not needed again: the engine takes it over.
    if (watcher.Watching()) {
        runner.Alphabetize(result, std::move(request.paths), watcher);
    } else {
        runner.Alphabetize(result, std::move(request.paths));
    }
    // Pairs the journal's path with what Finish returns for this result. It stays default-built
    // when --no-journal left nothing to finish.
    JournalOfRun ofRun;
    if (!request.ownJournal.none) {
        ofRun = {journal.Path(), journal.Finish(result)};
    }
    watcher.Finish();
    DiagnosticStream().flush();
    // The engine took the list over: the open file is looked for again only when one stopped it.
    ReportEndOfRun(result, watcher, request.verbose, ofRun, "batch",
                   [&arguments] { NameOpenFile(ParseRenameRequest(arguments).paths); });
    return result.statusCode;
}
