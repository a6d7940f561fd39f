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
// says: the one place a command's own journal is made. A write that fails is named on standard
// error as it happens. For tests, QM_TEST_JOURNAL_WRITES=N makes its writes after the first N
// fail, as a disk that fills up would. False, with `problem` set, when it cannot be created.
bool OpenOwnJournal(const JournalChoice& choice, const std::string& action, RenameJournal& journal,
                    std::wstring& problem);
