#pragma once

#include <string>
#include <vector>

#include "rename/journal/JournalContents.h"

// A batch's moves followed forward, in order, on one map of where each entry is now: a folder
// that moves takes along what lies inside it.

// Gives each move the identity of the entry it moves, each move aside the path its source had
// before the batch, and each step the nearest folder above it the batch moved, by following the
// steps in order: a step that may have happened is taken to have, since every later step of the
// same entry assumes it did.
void TraceEntries(JournalContents& journal);

// A file the batch moved aside: its name before the batch, where the journal says it ended (after
// the moves of the folders it was in), and its identity.
struct BatchFile {
    std::wstring oldPath;
    std::wstring finalPath;
    std::string identity;
};

// Follows the steps that happened, in order, and returns every file moved aside, in the order the
// batch moved them.
std::vector<BatchFile> ReplayBatch(const JournalContents& journal);
