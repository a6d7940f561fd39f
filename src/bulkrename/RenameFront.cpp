#include "bulkrename/RenameFront.h"

#include <cstdio>
#include <exception>

#include "diagnostics/DiagnosticStream.h"
#include "bulkrename/BatchHistory.h"
#include "bulkrename/ChosenJournal.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/DryRun.h"
#include "bulkrename/RecoverCommand.h"
#include "bulkrename/RenameCommand.h"
#include "bulkrename/ReportLine.h"
#include "bulkrename/RunLock.h"
#include "bulkrename/UndoCommand.h"
#include "rename/journal/JournalFolder.h"

namespace {

// False, with the reason on standard error, when another run of this user's holds the lock or
// the lock cannot be had.
bool TakeRunLock(RunLock& lock)
{
    const std::wstring path = DefaultRunLockPath();
    std::wstring problem = L"the system names no application-data folder for the lock of this user's runs";
    const RunLock::Outcome outcome = path.empty() ? RunLock::Outcome::Failed : lock.Take(path, problem);
    if (outcome == RunLock::Outcome::Busy) {
        ErrorPrintf("QuillmossRename: another rename, undo or recovery of yours is running (it holds %s); nothing was "
                    "done: run this again once it has ended\n",
                    ConsoleText(path).c_str());
    } else if (outcome == RunLock::Outcome::Failed) {
        ErrorPrintf("QuillmossRename: cannot make sure no other run of yours is going on: %s; nothing was done\n",
                    ConsoleText(problem).c_str());
    }
    return outcome == RunLock::Outcome::Taken;
}

} // namespace

int RunRenameProgram(const std::vector<std::wstring>& arguments)
{
    // On a console, every line as wide text (see ConsoleText.h); redirected, the bytes as ever.
    const ConsoleOutput console;
    RenameRequest request = ParseRenameRequest(arguments);
    if (request.action == RenameRequest::Action::Rename || request.action == RenameRequest::Action::DryRun) {
        for (const std::wstring& list : request.listsNamingThemselves) {
            ErrorPrintf("QuillmossRename: the list %s names itself; it is left out of the batch\n",
                        ConsoleText(list).c_str());
        }
    }
    switch (request.action) {
    // A write to the console that fails has nowhere else to be reported; the exit code still says
    // how the run ended.
    case RenameRequest::Action::Help:
        (void)std::fputs(RenameUsage(), stdout);
        return 0;
    case RenameRequest::Action::BadUsage:
        ErrorPrintf("QuillmossRename: %s\n\n%s", ConsoleText(request.problem).c_str(), RenameUsage());
        return badUsageExitCode;
    case RenameRequest::Action::History: {
        const std::wstring folder = DefaultJournalFolder();
        if ((folder.empty() ? 0 : WriteHistory(BatchesIn(folder))) == 0) {
            ReportLine(L"no batches in ", folder.empty() ? std::wstring(L"the journal folder") : folder);
        }
        DiagnosticStream().flush();
        return 0;
    }
    case RenameRequest::Action::DryRun:
        WriteDryRun(request.paths, PredictRename(request.paths), DiagnosticStream());
        DiagnosticStream().flush();
        return 0;
    case RenameRequest::Action::Undo:
    case RenameRequest::Action::Recover:
    case RenameRequest::Action::Rename:
        break;
    }

    // One run of this user's at a time; a dry run changes nothing, and needs no lock.
    RunLock lock;
    const bool changes = request.action == RenameRequest::Action::Rename || !request.dryRun;
    if (changes && !TakeRunLock(lock)) {
        return busyExitCode;
    }
    if (request.action == RenameRequest::Action::Recover) {
        return RunRecover(ChosenJournal(request.journal, false), request.dryRun);
    }
    if (request.action == RenameRequest::Action::Undo) {
        const std::wstring journal = ChosenJournal(request.journal, true);
        if (journal.empty()) {
            return badUsageExitCode;
        }
        if (!request.dryRun) {
            WarnOfUnfinishedJournals("an earlier");
        }
        return RunUndo(journal, request.dryRun, request.ownJournal, request.verbose);
    }
    return RunRename(request, arguments);
}

int RunGuarded(const std::function<int()>& program, std::FILE* errors)
{
    // Whatever escapes the engine has already put the files it moved back; what is left to do is
    // to say so in a way no status code can be mistaken for.
    try {
        return program();
    } catch (const std::exception& exception) {
        (void)std::fprintf(errors, "QuillmossRename: internal error: %s\n", exception.what());
    } catch (...) {
        (void)std::fprintf(errors, "QuillmossRename: internal error: unknown exception\n");
    }
    (void)std::fflush(errors);
    return internalErrorExitCode;
}
