#pragma once

#include <string>
#include <vector>

#include "rename/PathList.h"
#include "bulkrename/ListFile.h"
#include "bulkrename/OwnJournal.h"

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
    // The files given with --list, as given, in order.
    std::vector<std::wstring> lists;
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

// The text --help prints, and bad usage after its reason.
const char* RenameUsage();
