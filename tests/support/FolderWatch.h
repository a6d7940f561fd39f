#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/UniqueHandle.h"

// The names that appeared in a folder and those that left it (made, deleted or renamed there, by
// any process) from the watch's start on, read from the system's change notifications
// (ReadDirectoryChangesW): a file that lived only a moment between two looks at the folder is
// still seen.
class FolderWatch {
public:
    explicit FolderWatch(const std::wstring& folder);
    ~FolderWatch();

    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether the folder is watched; when not, nothing is ever seen.
    bool IsValid() const { return watching; }

    // Takes in the changes reported so far; returns at once.
    void Poll();

    // Names as the folder's entries spell them, in the order they came.
    const std::vector<std::wstring>& Added() const { return added; }
    const std::vector<std::wstring>& Removed() const { return removed; }
    // Whether the system dropped changes because they came faster than they were read.
    bool Overflowed() const { return overflowed; }

private:
    bool Issue();

    UniqueHandle folder;
    UniqueHandle event;
    OVERLAPPED overlapped{};
    // DWORD units: the notifications are DWORD-aligned records.
    std::vector<DWORD> buffer = std::vector<DWORD>(16384);
    bool watching = false;
    bool overflowed = false;
    std::vector<std::wstring> added;
    std::vector<std::wstring> removed;
};
