#pragma once

#include <string>

class RenameJournal;

// Where a batch writes its journal: the default folder, a file the user named, or nowhere.
struct JournalChoice {
    bool none = false;
    // Empty: a new journal in DefaultJournalFolder().
    std::wstring file;
};

// Creates the journal a rename or an undo (`action`, see RenameJournal::Create) writes, as `choice`
// says: the one place a command's own journal is made. For tests, QM_TEST_JOURNAL_WRITES=N makes
// its writes after the first N fail, as a disk that fills up would. False, with `problem` set, when
// it cannot be created.
bool OpenOwnJournal(const JournalChoice& choice, const std::string& action, RenameJournal& journal,
                    std::wstring& problem);

// The journal a bare --undo undoes: the newest batch of renames of the default folder, never an
// older one, so that nothing unrelated is undone; `what` says what it renamed. Empty, with the
// reason and the command that helps on standard error, when the newest journal never finished
// (undo refuses, naming the recovery), or the newest batch was undone or recovered already, or
// renamed nothing (the newest batch before it with something to undo is named, to be undone by
// name), or there is none.
std::wstring JournalToUndo(std::wstring& what);

// The journal a bare --recover recovers: the newest unfinished one no running batch writes; empty
// when there is none.
std::wstring JournalToRecover();

// Puts back the files of a batch that never finished, as its journal `journalPath` tells (see
// Recovery.h), and then marks the journal recovered, first cutting off a lost tail; names any
// other batch that never finished. Reports on standard output; returns the exit code (0, also
// when there is nothing to recover (`journalPath` empty or finished), 3 when something was left, 2
// when the journal cannot be used).
int RunRecover(const std::wstring& journalPath, bool dryRun);

// Renames every file the batch of `journalPath` renamed back to its old name, through the engine,
// writing its own journal as `ownJournal` says. Files the batch sent to the recycle bin stay there
// and are named; files that changed since (renamed again, deleted, replaced) are named and left,
// and so is a file whose old name one of them holds: it keeps its name, and counts as failed.
// With `verbose`, tells on standard error where each file went.
int RunUndo(const std::wstring& journalPath, bool dryRun, const JournalChoice& ownJournal, bool verbose);

// On standard error, a line for every journal in the default folder whose batch never finished and that
// no running batch is writing, with the command that puts its files back. `which` says how such a
// batch stands to this run ("an earlier", "another"); the journal `except` is left out.
void WarnOfUnfinishedJournals(const char* which, const std::wstring& except = {});
