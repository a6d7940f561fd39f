#pragma once

#include <string>

enum class JournalState { Finished, Unfinished, InUse, NotAJournal };
struct JournalProbe {
    JournalState state = JournalState::NotAJournal;
    // What the batch was, and the last field of its end (see JournalContents).
    std::string action;
    std::string end;
};
// Reads only the journal's first and last records: cheap enough to look at every journal kept.
// InUse: a running batch is still writing it.
JournalProbe ProbeJournal(const std::wstring& path);
