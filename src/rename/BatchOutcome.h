#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a rename did with each file of its batch, told by the renamer itself as it goes (see
// FilesRenamer::RecordOutcome), so that a preview, which is the renamer run on an overlay of the
// disk, and a front that shows the run's end read the one account.
class BatchOutcome {
public:
    enum class Fate : unsigned char { NotReached, Missing, Renamed, Kept };
    // Why a file kept its name.
    enum class Kept : unsigned char {
        NoReason,
        PathsInsideTooLong,
        ExtensionInFolderName,
        NewPathTooLong,
        BatchFolderAtNewPath,
        KeptNameAtNewPath,
        RenameFailed,
        // Something outside the batch stands at its new path, and its drive has no recycle bin to
        // take it: it would be deleted for good.
        NoRecycleBin,
        // It had taken its new name, and gave it back to a file of the batch whose old name it
        // was and which could not be renamed.
        GaveNameBack,
    };
    // What stopped the batch before anything was renamed, at `stopSource`.
    enum class Stop : unsigned char {
        None,
        NoFolderHolds,
        Open,
        FolderTooLongForTemporaryNames,
        NoTemporaryName,
        PathTooLongForShell,
        MoveAsideFailed,
    };

    struct Source {
        Fate fate = Fate::NotReached;
        Kept why = Kept::NoReason;
    };

    // The one spelling of each source the renamer worked on, and what became of it, in the order
    // of the list as given.
    std::vector<std::wstring> paths;
    std::vector<Source> sources;
    Stop stop = Stop::None;
    std::size_t stopSource = 0;
};

// The words a person reads for a reason: "paths inside would grow too long", and so on.
const wchar_t* ReasonText(BatchOutcome::Kept why);
const wchar_t* ReasonText(BatchOutcome::Stop why);
