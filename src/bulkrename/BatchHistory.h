#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The batches of one journal folder as a person asks about them: which is the newest, whether
// it was undone, cut short or recovered, and what each one renamed.
struct BatchRecord {
    enum class State { Done, Undone, CutShort, Recovered, Running };
    std::wstring journal;
    State state = State::Done;
    // When the batch began, in 100 ns units since 1601 (UTC): from the journal's name, which is
    // that time, or else from when the journal was last written.
    unsigned long long began = 0;
    // For an undo: the journal of the batch it undid.
    std::wstring undoes;
    // For a batch that was undone: the journal of the undo.
    std::wstring undoneBy;
    // The last field of its end: its status, or "recovered".
    std::string end;
};

// Every journal of `folder`, oldest first; files that are no journal are left out. Reads only each
// journal's first and last records. An undo marks the batch it undid when it renamed something
// back, however its journal was spelled (the same file is the same journal).
std::vector<BatchRecord> BatchesIn(const std::wstring& folder);

// `ticks` (100 ns units since 1601, UTC) as local time: "2026-12-10 21:31:07".
std::wstring LocalTimeText(unsigned long long ticks);

// "done", "undone", "cut short", "recovered", "running".
const char* StateName(BatchRecord::State state);

// The newest batch of renames before position `before` of `batches` (an undo is no such batch);
// -1 when there is none.
int BatchBefore(const std::vector<BatchRecord>& batches, std::size_t before);

// What a batch renamed, read from its whole journal: the files not under their old names when it
// ended, and the folders they were in.
struct BatchSummary {
    bool readable = false;
    std::size_t renamed = 0;
    std::wstring firstFolder;
    std::size_t folders = 0;
};
BatchSummary SummaryOf(const std::wstring& journal);

// "12 files in C:\Photos", "3 files in C:\A and 2 other folders", "0 files", or that the journal
// cannot be read.
std::wstring Described(const BatchSummary& summary);

// On standard output, newest first, two lines a batch: when it began, its state, what it renamed
// (files and folders), then its journal. Returns the number of batches listed.
std::size_t WriteHistory(const std::vector<BatchRecord>& batches);
