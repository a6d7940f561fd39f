#pragma once

#include <string>

#include "rename/journal/JournalContents.h"

// Reads a whole journal, and checks every record against the rules the writer keeps: full paths
// in one spelling, temporary names in their file's own folder, renames that stay in their folder,
// well-formed identities. A lost tail is left out. False, with `problem` set (naming the first
// line that breaks a rule), for a file that cannot be read or is not such a journal.
bool ReadJournal(const std::wstring& path, JournalContents& journal, std::wstring& problem);
