#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rename/FileSystem.h"
#include "rename/PathMap.h"

// The real disk with a batch's moves and removals laid over it, and nothing written: every step
// is decided on the disk the run itself would see at that point, and whatever the overlay has not
// changed is asked of the real disk. A temporary name is one the system could pick, of the longest
// length it picks ("qms" and four hex digits), so that a dry run never finds more room than the
// run will. The question is answered as the overlay was told to, and remembered.
class OverlayFileSystem final : public FileSystem {
public:
    explicit OverlayFileSystem(bool answerYes = true) : yes(answerYes) {}

    bool Exists(const std::wstring& path) override;
    bool IsOpen(const std::wstring& path) override;
    bool IsEmptyFile(const std::wstring& path) override;
    bool LinkTarget(const std::wstring& path, std::wstring& target) override;
    std::wstring Located(const std::wstring& path) override;
    // Lists what the real folder holds and the overlay left in place; the overlay's own
    // placeholders are not listed.
    std::vector<Found> EmptyTemporaryFilesIn(const std::wstring& folder) override;

    bool MakeTemporaryFile(const std::wstring& folder, std::wstring& path) override;
    bool RemoveFile(const std::wstring& path) override;
    bool Move(const std::wstring& from, const std::wstring& to) override;
    bool ShellRename(HWND owner, const std::wstring& from, const std::wstring& to) override;
    bool ShellDelete(HWND owner, const std::wstring& path, bool recycle) override;
    std::wstring VolumeOf(const std::wstring& folder) override;
    bool HasRecycleBin(const std::wstring& root) override;

    bool AskToReplace(HWND owner, const std::vector<std::wstring>& takenPaths) override;

    // Where the entry that stood at `realPath` before anything was laid over the disk stands now;
    // empty when it was removed.
    std::wstring WhereIsNow(const std::wstring& realPath) const;
    // The paths the question was asked about, in its order and as they stand on the real disk;
    // empty when it was not asked.
    const std::vector<std::wstring>& TakenPaths() const { return taken; }

private:
    // What the overlay says stands at a path: the real entry `real`, an empty file the overlay
    // made, or nothing. A path it says nothing of is the real disk's own.
    struct Entry {
        std::wstring seen;
        std::wstring real;
        bool made = false;
    };
    struct Seen {
        enum class Kind { Disk, Made, Nothing } kind = Kind::Disk;
        std::wstring real;
    };
    // Follows `path` up to the nearest folder the overlay has an entry for.
    Seen Look(const std::wstring& path) const;
    // Nothing stands at `path` any more, nor inside it.
    void Clear(const std::wstring& path);

    bool yes;
    std::vector<std::wstring> taken;
    // By the path seen. An entry for a folder covers what lies inside it, except where a nearer
    // entry says otherwise.
    PathMap<Entry> overlay;
    // The real path of each entry the overlay moved or removed, to where it stands now (empty when
    // removed); what lies inside follows it.
    PathMap<std::wstring> movedTo;
    std::size_t temporaryCount = 0;
};
