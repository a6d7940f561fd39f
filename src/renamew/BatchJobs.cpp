#include "renamew/BatchJobs.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "diagnostics/DiagnosticStream.h"
#include "rename/BatchOutcome.h"
#include "rename/FilesRenamerAlphabetize.h"
#include "rename/FilesRenamerRestore.h"
#include "rename/RenamePrediction.h"
#include "bulkrename/ChosenJournal.h"
#include "bulkrename/OwnJournal.h"
#include "bulkrename/RecoverCommand.h"
#include "bulkrename/RunLock.h"
#include "bulkrename/RunReport.h"
#include "bulkrename/RunWatcher.h"
#include "bulkrename/UndoPlan.h"
#include "rename/journal/JournalReader.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/RenameJournal.h"

namespace {

JobResult Refusal(std::wstring problem, int exitCode)
{
    JobResult result;
    result.kind = JobResult::Kind::Refused;
    result.problem = std::move(problem);
    result.exitCode = exitCode;
    return result;
}

// A dry run to show, after `headline`.
JobResult Preview(std::vector<BatchRow> rows, JobResult::Kind kind, const wchar_t* verb, const wchar_t* headline = L"")
{
    JobResult result;
    result.kind = kind;
    result.summary = headline + PreviewSummary(rows, verb);
    result.rows = std::move(rows);
    return result;
}

// Takes the lock of this user's runs: false, with `refusal` set, when another run holds it or it
// cannot be had.
bool TakeLock(RunLock& lock, JobResult& refusal)
{
    const std::wstring lockPath = DefaultRunLockPath();
    std::wstring problem = L"the system names no application-data folder for the lock of your runs";
    const RunLock::Outcome locked = lockPath.empty() ? RunLock::Outcome::Failed : lock.Take(lockPath, problem);
    if (locked == RunLock::Outcome::Busy) {
        refusal = Refusal(L"Another rename, undo or recovery of yours is running; nothing was done. Try again once it "
                          L"has ended.",
                          busyExitCode);
    } else if (locked == RunLock::Outcome::Failed) {
        refusal = Refusal(L"Cannot make sure no other run of yours is going on (" + problem + L"); nothing was done.",
                          busyExitCode);
    }
    return locked == RunLock::Outcome::Taken;
}

// Runs `renamer` over `paths` with a journal of its own (`action`), telling the window how far it
// is. The caller holds the lock of this user's runs.
JobResult RunBatch(FilesRenamer& renamer, const PathList& paths, const std::string& action, bool undo,
                   const JobLink& link)
{
    std::wstring problem;
    RenameJournal journal;
    if (!OpenOwnJournal(JournalChoice{}, action, journal, problem)) {
        return Refusal(L"No journal can be written (" + problem + L"), so nothing was renamed: without it the batch "
                       L"could be neither undone nor recovered.",
                       journalExitCode);
    }
    std::wstring writeFailure;
    journal.ReportFailuresTo([&writeFailure](const std::wstring& failure) { writeFailure = failure; });

    RunWatcher batchWatcher(&journal, paths.size(), true);
    WindowWatcher watcher(batchWatcher, link.window, link.progressMessage, *link.board, *link.cancel, paths.size());
    BatchOutcome outcome;
    renamer.RecordOutcome(outcome);
    renamer.Observe(watcher);
    OperationResult result;
    renamer.Rename(result);
    const bool finished = journal.Finish(result);

    JobResult ran;
    ran.kind = JobResult::Kind::Ran;
    // A batch the person stopped ends as one they declined, whatever step the engine refused.
    ran.exitCode = watcher.Cancelled() ? UserDeclined : result.statusCode;
    ran.journal = journal.Path();
    ran.rows = OutcomeRows(paths, outcome, batchWatcher.Renamed(), {watcher.Cancelled(), watcher.RenameFailed(), undo});
    ran.summary = OutcomeSummary(result, ran.rows, watcher.Cancelled(), undo);
    if (!finished) {
        ran.summary += L" The journal could not be written to its end (" + writeFailure +
                       L"): the batch counts as cut short; History can recover it.";
    } else if (batchWatcher.AwayFromOldNames() > 0) {
        ran.undoable = true;
    }
    return ran;
}

// The lines the recovery writes on the diagnostic stream, kept for the window while it runs: the
// window has no standard output.
class CapturedLines {
public:
    CapturedLines() : before(DiagnosticStream().rdbuf(&captured)) {}
    ~CapturedLines() { DiagnosticStream().rdbuf(before); }

    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;

    // Each line as text: the stream holds UTF-8 bytes one a unit.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        std::string bytes;
        for (const wchar_t unit : captured.str()) {
            if (unit != L'\n') {
                bytes += static_cast<char>(unit);
                continue;
            }
            lines.push_back(FromUtf8(bytes));
            bytes.clear();
        }
        return lines;
    }

private:
    static std::wstring FromUtf8(const std::string& bytes)
    {
        const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
        if (length > 0) {
            MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
        }
        return text;
    }

    std::wstringbuf captured;
    std::wstreambuf* before;
};

} // namespace

JobResult PreviewRename(const PathList& paths)
{
    JobResult result = Preview(PredictionRows(paths, PredictRename(paths)), JobResult::Kind::Preview, L"Rename");
    if (!JournalToRecover().empty()) {
        result.summary += L" An earlier batch of yours never finished: History can put its files back.";
    }
    return result;
}

JobResult RunRename(const PathList& paths, const std::vector<BatchRow>& shown, const JobLink& link)
{
    // The lock first: no other run of the user's may change the disk between the dry run that is
    // compared with the preview and the run.
    RunLock lock;
    JobResult refusal;
    if (!TakeLock(lock, refusal)) {
        return refusal;
    }
    std::vector<BatchRow> now = PredictionRows(paths, PredictRename(paths));
    if (now != shown) {
        return Preview(std::move(now), JobResult::Kind::Changed, L"Rename",
                       L"The files changed since the preview: this is what would happen now. ");
    }
    FilesRenamerAlphabetize renamer(link.window, paths);
    renamer.TakeSpelledSources();
    return RunBatch(renamer, paths, actionRename, false, link);
}

JobResult RunUndo(const std::wstring& journalPath, const std::vector<BatchRow>& shown, bool confirmFirst,
                  const JobLink& link)
{
    RunLock lock;
    JobResult refusal;
    if (!TakeLock(lock, refusal)) {
        return refusal;
    }
    JournalContents journal;
    std::wstring problem;
    if (!ReadJournal(journalPath, journal, problem)) {
        return Refusal(L"The journal " + journalPath + L" cannot be used: " + problem + L"; nothing was undone.",
                       badUsageExitCode);
    }
    if (!journal.finished) {
        return Refusal(L"The batch of " + journalPath + L" never finished: recover it from History; nothing was undone.",
                       badUsageExitCode);
    }
    UndoPlan plan = PlanUndo(journal);
    std::vector<BatchRow> rows = UndoRows(plan, PredictRestore(plan.paths, plan.names));
    if (plan.paths.empty()) {
        JobResult result = Refusal(L"Nothing of this batch is left to undo: its files are back under their old names, "
                                   L"or changed since.",
                                   0);
        result.nothingToUndo = true;
        return result;
    }
    if (confirmFirst || (!EveryFileGoesBack(rows) && rows != shown)) {
        return Preview(std::move(rows), JobResult::Kind::Changed, L"Undo",
                       confirmFirst ? L"This is what the undo would do. "
                                    : L"The undo would not just give every file its old name: this is what it would do. ");
    }
    FilesRenamerRestore restore(link.window, plan.paths, std::move(plan.names));
    JobResult ran = RunBatch(restore, plan.paths, UndoAction(journalPath), true, link);
    // A file the undo left is one it did not do.
    if (plan.left > 0 && (ran.exitCode == Succeeded || ran.exitCode == SomeFilesFailed)) {
        ran.exitCode = SomeFilesFailed;
    }
    // The files the undo left keep their rows, below the files it moved.
    for (BatchRow& row : rows) {
        if (row.kind == BatchRow::Kind::LeftAlone) {
            ran.rows.push_back(std::move(row));
        }
    }
    return ran;
}

JobResult RunRecovery(const std::wstring& journalPath)
{
    RunLock lock;
    JobResult result;
    if (!TakeLock(lock, result)) {
        return result;
    }
    int status = 0;
    std::vector<std::wstring> lines;
    {
        const CapturedLines captured;
        status = RunRecover(journalPath, false);
        lines = captured.Lines();
    }
    result.kind = JobResult::Kind::Ran;
    result.exitCode = status;
    for (std::wstring& line : lines) {
        BatchRow row;
        row.kind = BatchRow::Kind::Reported;
        row.reason = std::move(line);
        result.rows.push_back(std::move(row));
    }
    if (status == badUsageExitCode) {
        result.summary = L"The journal " + journalPath + L" cannot be used for a recovery (it is damaged, or a "
                         L"running batch still writes it); nothing was moved.";
    } else {
        result.summary = result.rows.empty() ? L"Recovered." : L"Recovery: " + result.rows.back().reason;
    }
    return result;
}
