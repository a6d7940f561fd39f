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
    // For an undo: the journal of the batch it undid.
    std::wstring undoes;
    // For a batch that was undone: the journal of the undo.
    std::wstring undoneBy;
    // Done: whether it renamed something (it ended with status 0 or 3), and that status.
    bool renamedSome = false;
    std::string status;
};

// Every journal of `folder`, oldest first (their names are the times they were made); files that
// are no journal are left out. Reads only each journal's first and last records.
std::vector<BatchRecord> BatchesIn(const std::wstring& folder);

// "done", "undone", "cut short", "recovered", "running".
const char* StateName(BatchRecord::State state);

// The newest batch of renames before position `before` of `batches` (an undo is no such batch);
// -1 when there is none.
int BatchBefore(const std::vector<BatchRecord>& batches, std::size_t before);

// "12 files in C:\Photos", "3 files in C:\A and 2 other folders": what the batch of `journal`
// moved, read from the whole journal.
std::wstring WhatItRenamed(const std::wstring& journal);

// On standard output, newest first, two lines a batch: when it began, its state, what it renamed
// (files and folders), then its journal. Returns the number of batches listed.
std::size_t WriteHistory(const std::vector<BatchRecord>& batches);
