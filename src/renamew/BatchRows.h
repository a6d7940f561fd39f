#pragma once

#include <string>
#include <vector>

#include "rename/BatchOutcome.h"
#include "rename/OperationResult.h"
#include "rename/PathList.h"
#include "rename/RenamePrediction.h"
#include "bulkrename/UndoPlan.h"
#include "rename/journal/JournalReplay.h"

// One file of a batch as the window shows it: what the engine says will happen to it (its dry
// run), or what did.
struct BatchRow {
    enum class Kind : unsigned char {
        // The preview.
        WillRename,
        // ... to a new path something outside the batch stands at: the person will be asked.
        WillReplace,
        Missing,
        Refused,
        // The batch stops before anything moves (`reason` on the file that stops it).
        Stopped,
        // The outcome.
        Renamed,
        // ... by an undo, back to its old name.
        Restored,
        Kept,
        NotRenamed,
        // An undo leaves the file where it is (`reason` says why).
        LeftAlone,
        // A line a recovery reported (`reason`).
        Reported,
    };
    Kind kind = Kind::Missing;
    // The file as the batch names it now.
    std::wstring path;
    // Where it ends, or will: Renamed, WillRename, WillReplace.
    std::wstring finalPath;
    std::wstring reason;

    bool operator==(const BatchRow&) const = default;
};

enum class RowColumn { Name, NewName, Folder, WhatHappens };

// What the list shows in `column` of `row`. The new name is a name where the file stays in its
// folder, the whole path where a folder of the batch took it along.
std::wstring RowText(const BatchRow& row, RowColumn column);

// The rows of a rename's or an undo's dry run of `paths`.
std::vector<BatchRow> PredictionRows(const PathList& paths, const RenamePrediction& prediction);
// The rows of an undo's dry run: the files it moves, then those it leaves.
std::vector<BatchRow> UndoRows(const UndoPlan& plan, const RenamePrediction& prediction);
// How a run ended besides each file's fate: whether the person cancelled it (the engine then keeps
// the names of the files it had not renamed), and whether a rename failed on its own.
struct RunEnding {
    bool cancelled = false;
    bool renameFailed = false;
    // The run was an undo.
    bool undo = false;
};

// The rows of a run of `paths` that ended as `outcome` says; `renamed` tells where each file the
// run renamed ended.
std::vector<BatchRow> OutcomeRows(const PathList& paths, const BatchOutcome& outcome,
                                  const std::vector<BatchFile>& renamed, RunEnding ending);

// The line above a preview: how many files do what, whether the person will be asked, or what
// stops the batch.
std::wstring PreviewSummary(const std::vector<BatchRow>& rows, const wchar_t* verb);
// Whether a preview shows a batch that stops before anything moves.
bool PreviewStops(const std::vector<BatchRow>& rows);
// Whether an undo's preview shows nothing but files going back.
bool EveryFileGoesBack(const std::vector<BatchRow>& rows);
// The line above a run's rows: how it ended, its counts and the result record's message. An undo
// (`undo`) gives names back.
std::wstring OutcomeSummary(const OperationResult& result, const std::vector<BatchRow>& rows, bool cancelled,
                            bool undo);
