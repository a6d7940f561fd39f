#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Every step the engine, the recovery and the undo take on the files of a batch once the batch
// has begun: the probes, the temporary names, the moves and removals, the listings and the
// question before anything outside the batch is replaced. The real platform carries them out
// (PlatformFileSystem); an overlay lays them over the real disk without touching it
// (OverlayFileSystem), which is how every dry run is the engine itself. What is read before
// anything moves (a path's spelling, the folders a source holds) is the same on both and is read
// from the disk directly.
class FileSystem {
public:
    struct Found {
        std::wstring path;
        unsigned long long written = 0;
    };

    virtual bool Exists(const std::wstring& path) = 0;
    // Whether another handle holds the file open. A missing path or a folder is never open.
    virtual bool IsOpen(const std::wstring& path) = 0;
    virtual bool IsEmptyFile(const std::wstring& path) = 0;
    // Where the link at `path` leads, when it is one and leads somewhere.
    virtual bool LinkTarget(const std::wstring& path, std::wstring& target) = 0;
    // Where on the real disk the entry seen at `path` is (to ask it what only the disk can tell,
    // such as its identity); empty when nothing is known to stand there.
    virtual std::wstring Located(const std::wstring& path) = 0;
    // The empty files of `folder` whose names match qms*.tmp.
    virtual std::vector<Found> EmptyTemporaryFilesIn(const std::wstring& folder) = 0;

    // Makes an empty file under a new temporary name in `folder`, reserving the name. The name is
    // written into `path` without taking memory when `path` has room for MAX_PATH units.
    virtual bool MakeTemporaryFile(const std::wstring& folder, std::wstring& path) = 0;
    virtual bool RemoveFile(const std::wstring& path) = 0;
    // Moves the entry at `from` to the free path `to`.
    virtual bool Move(const std::wstring& from, const std::wstring& to) = 0;
    // The shell's silent rename (RenameFileOperation) and removal (DeleteFileOperation), to the
    // recycle bin when `recycle`.
    virtual bool ShellRename(HWND owner, const std::wstring& from, const std::wstring& to) = 0;
    virtual bool ShellDelete(HWND owner, const std::wstring& path, bool recycle) = 0;

    // The root of the volume that holds `folder` ("C:\\", a mount point, "\\\\server\\share\\");
    // empty when the system cannot tell.
    virtual std::wstring VolumeOf(const std::wstring& folder) = 0;
    // Whether what is deleted from the volume at `root` with the recycle bin allowed goes to a bin.
    // Where there is none (a removable or network drive, a bin turned off or that the system cannot
    // reach) the shell deletes it for good, silently. Asking may take seconds: the system counts
    // what the bin holds.
    virtual bool HasRecycleBin(const std::wstring& root) = 0;
    // Asks the person once whether `takenPaths` may go to the recycle bin; true on Yes.
    virtual bool AskToReplace(HWND owner, const std::vector<std::wstring>& takenPaths) = 0;

protected:
    FileSystem() = default;
    // Used through references only, never destroyed through this base.
    ~FileSystem() = default;
    FileSystem(const FileSystem&) = default;
    FileSystem& operator=(const FileSystem&) = default;
};
