#pragma once

#include <string>
#include <vector>

#include "rename/OperationResult.h"
#include "rename/PathList.h"

// What a rename of a batch would do, found without touching anything: the renamer
// itself, run on an overlay of the disk (OverlayFileSystem), so every rule of the run is the
// prediction's too. What it cannot know: a step the system refuses on the day (a file opened after
// the probe, a full disk, a recycle that fails), and how long the temporary names the system will
// pick are; the overlay picks the longest.
struct RenamePrediction {
    enum class Fate { Renamed, Missing, Refused };
    struct File {
        Fate fate = Fate::Missing;
        // Renamed: where the file ends; Refused: where it stays.
        std::wstring finalPath;
        // Refused: why.
        std::wstring reason;
    };

    // One entry per source, in order; empty when the batch stops before anything moves.
    std::vector<File> files;
    // New paths that something outside the batch holds, in the order the question lists them.
    std::vector<std::wstring> taken;
    // What stops the batch, if anything: a source no folder holds, the first source open
    // elsewhere, a source that cannot be moved aside (and why).
    std::wstring unplaced;
    std::wstring open;
    std::wstring cannotMoveAside;
    std::wstring cannotMoveAsideReason;
    // The result of the run; after Yes to the question when `taken` is not empty.
    OperationResult result;
    // The result after No (only when `taken` is not empty).
    OperationResult declined;
};

// The alphabetical rename of `paths`.
RenamePrediction PredictRename(const PathList& paths);
// The undo that gives `paths[i]` back the name `names[i]` (see FilesRenamerRestore).
RenamePrediction PredictRestore(const PathList& paths, const std::vector<std::wstring>& names);
