#pragma once

#include "rename/FileSystem.h"

// The file system itself: each step is the one platform call (or shell operation) it names.
class PlatformFileSystem final : public FileSystem {
public:
    bool Exists(const std::wstring& path) override;
    bool IsOpen(const std::wstring& path) override;
    bool IsEmptyFile(const std::wstring& path) override;
    bool LinkTarget(const std::wstring& path, std::wstring& target) override;
    std::wstring Located(const std::wstring& path) override { return path; }
    std::vector<Found> EmptyTemporaryFilesIn(const std::wstring& folder) override;

    bool MakeTemporaryFile(const std::wstring& folder, std::wstring& path) override;
    bool RemoveFile(const std::wstring& path) override;
    bool Move(const std::wstring& from, const std::wstring& to) override;
    bool ShellRename(HWND owner, const std::wstring& from, const std::wstring& to) override;
    bool ShellDelete(HWND owner, const std::wstring& path, bool recycle) override;

    std::wstring VolumeOf(const std::wstring& folder) override;
    bool HasRecycleBin(const std::wstring& root) override;
    bool AskToReplace(HWND owner, const std::vector<std::wstring>& takenPaths) override;
};

// The one the engine works on unless told otherwise; it holds no state.
PlatformFileSystem& ThePlatform();

// True when another handle holds the file open (an exclusive open fails with a sharing
// violation). A missing path or a folder is never reported as open.
bool IsFileLocked(const std::wstring& path);
