#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/QuillmossElement.h"
#include "rename/OperationResult.h"
#include "rename/AsideGroup.h"
#include "rename/BatchOutcome.h"
#include "rename/FileSystem.h"
#include "rename/MovedFiles.h"
#include "rename/PathList.h"
#include "rename/PathMap.h"
#include "rename/PlaceholderFiles.h"
#include "rename/PlatformFileSystem.h"
#include "rename/RenameObserver.h"
#include "rename/StepAnnouncer.h"
#include "rename/StrandedFiles.h"

// Renames a set of files in bulk so that no new name ever collides with a name another member of
// the set still holds: every file is first moved aside to a unique temporary name in its own
// folder, the subclass then chooses the new names, and only then does each file take its new
// name. A file whose final rename fails goes back to its old name; when the subclass reports that
// the user declined, or a step fails, every moved file goes back.
class FilesRenamer : protected QuillmossElement {
public:
    // Sets `result` exactly once, on every path.
    void Rename(OperationResult& result);
    // Tells `stepObserver` of every step that moves something; it must outlive the rename.
    void Observe(RenameObserver& stepObserver);
    // Tells the renamer its paths are in the one spelling already (see PathSpelling.h): only
    // their folders are resolved then, not every name again.
    void TakeSpelledSources() { sourcesSpelled = true; }
    // Takes every step on `fileSystem` instead of the platform: on an overlay of the disk, the
    // rename is its own dry run. It must outlive the rename.
    void WorkOn(FileSystem& fileSystem);
    // Tells `record` what became of each file and what stopped the batch, if anything.
    void RecordOutcome(BatchOutcome& record) { outcome = &record; }

protected:
    FilesRenamer(HWND owner, const PathList& paths);
    // Takes the list over: a caller that needs it no more saves a copy of every path.
    FilesRenamer(HWND owner, PathList&& paths);
    // Renamers are built and destroyed as their most-derived class, never through this base.
    ~FilesRenamer() = default;

    // Appends one new full path to `newNames` for each entry of `oldNames`, in order. Returns -2
    // when the user declined, -1 when the step failed, else a number of files it counts as failed.
    virtual std::int32_t ComputeNewNames() = 0;

    // A name a file of the batch takes: when it is of the form the system gives placeholders, no
    // placeholder is given it (see PlaceholderFiles::Avoid). The names along the sources' paths
    // are kept so already.
    void KeepFromPlaceholders(const std::wstring& name);

    // Whether a file of the batch was moved aside inside the folder at `path` (in the spelling of
    // `temporaryNames`): such a folder, standing at a new path, must not go to the recycle bin.
    bool HoldsMovedFiles(const std::wstring& path) const;
    // For the naming step, for file `i`: when something stands at `newPath`, adds it to
    // `takenPaths`, or, when it is a folder holding files of the batch (which must not go to the
    // recycle bin with it) or its drive has no recycle bin, clears `newPath` so that the file keeps
    // its old name.
    void NoteTakenPath(std::size_t i, std::wstring& newPath, std::vector<std::wstring>& takenPaths);
    // Whether `folder`'s drive has a recycle bin (see FileSystem::HasRecycleBin).
    bool HasRecycleBin(const std::wstring& folder);
    // File `i` (an entry of `oldNames`) has no new path, for `why`.
    void NoteKept(std::size_t i, BatchOutcome::Kept why) const;
    // Asks once whether `takenPaths` (things outside the batch standing at new paths) may be
    // replaced and sends them to the recycle bin on Yes. Returns `value` when nothing stops the
    // batch, -2 when the user declined, -1 when a recycle failed.
    std::int32_t ConfirmOverwrite(const std::vector<std::wstring>& takenPaths, std::int32_t value);

    // The path file `i` (an entry of `oldNames`) had when the batch began, in the one spelling
    // (see PathSpelling.h): `oldNames` follows folders of the batch that moved after it. For
    // ComputeNewNames only: the paths as given are let go once the new names are chosen.
    const std::wstring& OriginalPathOf(std::size_t i) const { return resolvedSources[movedSources[i]]; }
    // The position in the list as given of file `i` (an entry of `oldNames`): phase 1 may have
    // taken the sources in another order (see SourceOrder.h).
    std::size_t GivenPositionOf(std::size_t i) const { return GivenPositionOfSource(movedSources[i]); }
    // The position in the list as given of source `s` (a position in `sources`).
    std::size_t GivenPositionOfSource(std::size_t s) const
    {
        return givenPositions.empty() ? s : givenPositions[s];
    }
    // The entries of `oldNames` in the order of the list as given: the order new names are chosen in.
    std::vector<std::size_t> NamingOrder() const;

    // As given; emptied where the one spelling is the same text, which `resolvedSources` holds then.
    std::vector<std::wstring> sources;
    std::vector<std::wstring> newNames;
    std::vector<std::wstring> temporaryNames;
    std::vector<std::wstring> oldNames;
    // For each file moved aside (each entry of `oldNames`), its position in `sources`.
    std::vector<std::size_t> movedSources;

private:
    bool sourcesSpelled = false;
    FileSystem* files = &ThePlatform();
    BatchOutcome* outcome = nullptr;
    // What became of source `s` (a position in `sources`), for the record if any; a file that
    // keeps its name for no reason noted before was refused its rename.
    void NoteFate(std::size_t s, BatchOutcome::Fate fate, BatchOutcome::Kept why = BatchOutcome::Kept::NoReason) const;
    void NoteStop(std::size_t s, BatchOutcome::Stop why) const;
    // A file that keeps its old name (it has no path it may take) goes back to it, so no other
    // file may take that name: the new path of such a file is cleared, until none is left.
    void KeepOldNamesOutOfReach();
    // Where file `i` is renamed to: its new path, or no path when that lies in another folder.
    const std::wstring& TargetOf(std::size_t i) const;

    // Fills `resolvedSources`; false, with a line naming the path, when a source cannot be placed
    // in a folder.
    bool ResolveSources();
    // Takes whatever lies inside a source before that source (see SourceOrder.h), noting where
    // each source stood in the list as given.
    void PutContentsFirst();
    // Phase 1: the number of sources that did not exist, or -1 when a step failed.
    std::int32_t RenameToTemporaryNames();
    // Moves the group's existing members aside: first a temporary name for each, then the moves,
    // writing every line where a run of groups of one would write it, and taking no step for a
    // source after the one that failed. Adds the missing ones to `missing`. False when a step
    // failed.
    bool RenameGroupAside(const std::vector<AsideGroupEntry>& group, std::int32_t& missing);
    bool MoveGroupAside(const std::vector<AsideGroupEntry>& group, std::int32_t& missing);
    // Moves source `s` aside to placeholder `k` of the group. Counts it in `missing` when it
    // stays (see MovedFiles::KeepsInReach); false when a step failed.
    bool MoveOneAside(std::size_t s, std::size_t k, std::int32_t& missing);
    // Whether `source` is where this batch moved a file aside: it did not exist when the batch
    // began (the system makes temporary names no entry holds), so it counts as missing, never as
    // a file to move aside again.
    bool IsOwnTemporaryName(const std::wstring& source) const;
    // KeepFromPlaceholders for every name along `path` (the folders' and the file's own).
    void KeepNamesAlongFromPlaceholders(const std::wstring& path);
    void ReportMissing(std::size_t s, std::int32_t& missing) const;
    // Source `s` as it was given, for the lines that name it.
    const std::wstring& GivenPath(std::size_t s) const { return sources[s].empty() ? resolvedSources[s] : sources[s]; }
    // Phase 3: the number of files whose rename to the new name failed.
    std::int32_t RenameToNewNames();
    // Every file still under its temporary name back to its old name (after a decline, a failed
    // step or an exception).
    void PutBackMovedFiles();
    // After an exception in phase 3: the files that already took their new names go back to their
    // temporary ones, last first (a folder before the files renamed inside it), then every file
    // still aside goes back to its old name, as on a decline.
    void UndoAfterException();
    // Moves file `i` from its temporary name back to its old one; false when the system refused.
    bool MoveBack(std::size_t i);
    // In phase 3, before file `i` goes back: a file of the batch that took its old name as its new
    // one gives that back, to its old name in turn (and so on down the chain), so that a file that
    // cannot take its new name (refused, cancelled) ends under its old one, never under a
    // temporary name. Returns how many files gave their new names back.
    std::int32_t FreeOldName(std::size_t i);
    // The file of the batch that took `path` as its new name; `noFile` when none did.
    std::size_t RenamedTo(const std::wstring& path);
    static constexpr std::size_t noFile = static_cast<std::size_t>(-1);
    void ReportUnexpectedError(OperationResult& result);

    // The one spelling of each source (see PathSpelling.h), at the same position as in `sources`:
    // every step works on these.
    std::vector<std::wstring> resolvedSources;
    // For each source, its position in the list as given; empty when phase 1 takes them as given.
    std::vector<std::size_t> givenPositions;
    // How many files, from the front, phase 3 has finished with (under their new or old names),
    // and which of them took their new names.
    std::size_t settledCount = 0;
    std::vector<bool> renamedToNewNames;
    // The files that took their new names, by that name, for the first `indexedRenames` settled
    // files: made only once a file must go back.
    PathMap<std::size_t> renamedAt;
    std::size_t indexedRenames = 0;
    // The moved files' paths, following the folders of the batch that move after them.
    MovedFiles movedFiles{temporaryNames, oldNames};
    StrandedFiles stranded;
    // The placeholders of the group being moved aside, and any that could not be removed yet.
    PlaceholderFiles placeholders{*files};
    // The volumes asked whether they have a recycle bin, with the answers.
    std::vector<std::pair<std::wstring, bool>> recycleBins;
    // Tells the observer, if any, of every step.
    StepAnnouncer announcer{temporaryNames, newNames, oldNames};
};

// Whether the system can make temporary names in `folder`: it documents folders of up to
// MAX_PATH - 14 units, and not every implementation checks before writing into its buffer. A
// longer folder fails phase 1.
bool CanHoldTemporaryNames(const std::wstring& folder);
