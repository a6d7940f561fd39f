#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rename/PathList.h"

struct JournalContents;

// What an undo of a batch tells a person about files it does not move, in the order it found them.
struct UndoNote {
    enum class Kind {
        // The volume keeps no lasting file index: files are told apart by size and times (`path`).
        WeakIdentities,
        // The file stands at its old name already (`oldPath`).
        AlreadyBack,
        // The file changed since the batch (renamed again, deleted, replaced) and is left alone.
        ChangedSince,
        // The file's old name is held by a file left alone, so it keeps its name.
        OldNameHeld,
    };
    Kind kind = Kind::ChangedSince;
    // Where the batch left the file.
    std::wstring path;
    std::wstring oldPath;
};

// The files an undo moves (`paths[i]` back to the name `names[i]`, see FilesRenamerRestore), how
// many of the batch's files it leaves, and why.
struct UndoPlan {
    PathList paths;
    std::vector<std::wstring> names;
    std::int32_t left = 0;
    std::vector<UndoNote> notes;
};

// The undo of the finished batch `journal` describes, as the disk stands now: only a file that
// stands under the name the batch gave it goes back, and nothing that was left alone is ever asked
// about or sent to the recycle bin.
UndoPlan PlanUndo(const JournalContents& journal);
