#pragma once

#include <functional>
#include <string>

#include "rename/OperationResult.h"
#include "rename/PathList.h"

class RunWatcher;

// The exit codes besides the engine's status codes.
inline constexpr int badUsageExitCode = 2;
inline constexpr int internalErrorExitCode = 70;
// No journal could be written, so nothing was renamed.
inline constexpr int journalExitCode = 73;
// Another rename, undo or recovery of the same user was running, so nothing was done.
inline constexpr int busyExitCode = 75;

// One line: status=3 SomeFilesFailed operation=12 succeeded=2 failed=1 message="..."
std::string SummaryLine(const OperationResult& result);

// On standard error: "QuillmossRename: " `text` `path`.
void ReportProblem(const std::string& text, const std::wstring& path);

// On standard error, the first of `paths` another program holds open: the engine stops without
// naming it.
void NameOpenFile(const PathList& paths);

// Where a batch's journal is, and whether it holds the batch's end.
struct JournalOfRun {
    std::wstring path;
    bool finished = false;
};

// What a rename or an undo tells on standard error once it ended: with --verbose, "OLD -> NEW" for
// every file it renamed; the open file that stopped it (`nameOpenFile`); its journal (none: empty
// path) and the command that undoes it (`what`: "batch", "undo") when a file is away from its old
// name, or recovers it when the journal could not be written to its end; last the summary line.
void ReportEndOfRun(const OperationResult& result, const RunWatcher& watcher, bool verbose, const JournalOfRun& journal,
                    const char* what, const std::function<void()>& nameOpenFile);
