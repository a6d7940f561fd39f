#pragma once

#include <string>

#include "bulkrename/OwnJournal.h"

// Renames every file the batch of `journalPath` renamed back to its old name, through the engine,
// writing its own journal as `ownJournal` says. Files the batch sent to the recycle bin stay there
// and are named; files that changed since (renamed again, deleted, replaced) are named and left,
// and so is a file whose old name one of them holds: it keeps its name, and counts as failed.
// With `verbose`, tells on standard error where each file went.
int RunUndo(const std::wstring& journalPath, bool dryRun, const JournalChoice& ownJournal, bool verbose);
