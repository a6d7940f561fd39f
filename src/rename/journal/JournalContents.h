#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rename/RenameObserver.h"

// One step of a batch as its journal tells it (see JournalFormat.h).
struct JournalStep {
    enum class Outcome { Unknown, Done, Failed };
    RenameObserver::Step kind = RenameObserver::Step::Rename;
    std::wstring from;
    std::wstring to;
    // "aside": the file's identity (see FileIdentity); "name": when the record was written, in
    // 100 ns units since 1601.
    std::string detail;
    // Unknown when the journal ends before the step's outcome: the process died during the step.
    Outcome outcome = Outcome::Unknown;
    // False for a step of the last plan the journal has no record of: the batch may have stopped
    // before it, or, after a power loss, its record may be lost while the move happened. Such
    // steps follow the recorded ones.
    bool recorded = true;
    // The identity of the entry the step moves, followed from its move aside through every step
    // after it; empty where the journal cannot tell.
    std::string identity;
    // A move aside: the source's path before the batch moved anything (a folder of the batch it
    // lies in may have been moved aside before it).
    std::wstring origin;
    // The nearest folder above the step's folder that the batch moved, as the journal had it when
    // the step was taken: the first `holderLength` units of `from` (0 for none), and its
    // identity. Steps the journal could not record (put-backs after a write failed) may have moved
    // it since; a recovery finds it by these.
    std::size_t holderLength = 0;
    std::string holderIdentity;
    // The line of the step's record, or of its plan record.
    std::size_t line = 0;
};

struct JournalContents {
    // What the batch was: "rename", or "undo" and the journal it undid, tab-separated.
    std::string action;
    std::vector<JournalStep> steps;
    bool finished = false;
    // The last field of the "end" record: the batch's status, or "recovered".
    std::string end;
    // How many bytes, from the start, hold whole records. What follows is a lost tail: a record
    // the process did not finish writing, or the zeros a power cut leaves where the file grew.
    long long intactLength = 0;
    // When the journal was last written to (100 ns units since 1601; 0 when unknown): the batch
    // made nothing after that.
    unsigned long long lastWritten = 0;
};
