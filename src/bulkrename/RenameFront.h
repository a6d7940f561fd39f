#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rename/OperationResult.h"
#include "rename/PathList.h"
#include "bulkrename/JournalCommands.h"
#include "bulkrename/ListFile.h"
#include "bulkrename/RunReport.h"

// The command line of QuillmossRename.exe, a console front over OperationRunner::Alphabetize.
struct RenameRequest {
    enum class Action { Rename, DryRun, Undo, Recover, History, Help, BadUsage };
    Action action = Action::BadUsage;
    PathList paths;
    // Undo and Recover: whether to only say what would be done, and the journal to work from
    // (empty: the newest suitable one of the default folder).
    bool dryRun = false;
    std::wstring journal;
    // Rename and Undo: tell on standard error where each file went.
    bool verbose = false;
    // Where a rename or an undo writes its own journal.
    JournalChoice ownJournal;
    // Why the command line was refused, for BadUsage.
    std::wstring problem;
    // A list that named itself: it is left out of the batch.
    std::vector<std::wstring> listsNamingThemselves;
};

// `arguments` are the program's arguments without its own name. The paths come back resolved,
// one spelling each (see PathSpelling.h); a path that cannot be renamed at all is bad usage.
RenameRequest ParseRenameRequest(const std::vector<std::wstring>& arguments);

// The program's arguments, without its own name. No path holds a double quote, so a quote only
// opens or closes quoting and a backslash is always a backslash: "C:\Photos\" (what tab
// completion writes) is the folder C:\Photos\, where the usual rules would take its closing
// quote for text and run it into the next argument.
std::vector<std::wstring> SplitArguments(const std::wstring& commandLine);

// The whole program: help, bad usage, the history, a dry run, a rename, an undo or a recovery;
// returns the exit code.
int RunRenameProgram(const std::vector<std::wstring>& arguments);

// Runs `program`; an exception that escapes it becomes one line on `errors`
// ("QuillmossRename: internal error: ...") and internalErrorExitCode.
int RunGuarded(const std::function<int()>& program, std::FILE* errors);

const char* RenameUsage();
