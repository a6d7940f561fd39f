#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rename/FileSystem.h"

// The empty files GetTempFileNameW makes to reserve the temporary names of a group: every one
// not yet released (a file has moved onto its name) is removed when the group ends, so that no
// way out of a group leaves one behind. One that cannot be removed then (reached by another way
// to its folder, which has moved since) is tried again once the files are back.
// Room for the whole group is taken up front: once the system has made a placeholder, recording
// it cannot fail.
class PlaceholderFiles {
public:
    explicit PlaceholderFiles(FileSystem& fileSystem) : files(&fileSystem) {}
    ~PlaceholderFiles()
    {
        for (std::size_t k = released; k < made; ++k) {
            files->RemoveFile(names[k]);
        }
    }

    PlaceholderFiles(const PlaceholderFiles&) = delete;
    PlaceholderFiles& operator=(const PlaceholderFiles&) = delete;

    // Where the placeholders are made from now on; only between groups.
    void WorkOn(FileSystem& fileSystem) { files = &fileSystem; }

    // Starts a group of up to `count` placeholders; the group before must have ended.
    void Begin(std::size_t count)
    {
        names.assign(count, {});
        // A name the system made is written into room taken here, not into new memory.
        for (std::wstring& name : names) {
            name.reserve(MAX_PATH);
        }
        made = 0;
        released = 0;
    }

    // Makes the next placeholder in `folder`; false when the system cannot.
    bool Make(const std::wstring& folder)
    {
        if (made == names.size() || !files->MakeTemporaryFile(folder, names[made])) {
            return false;
        }
        ++made;
        return true;
    }

    const std::wstring& Path(std::size_t k) const { return names[k]; }

    // Placeholder `k`, and every one before it, is no longer to be removed.
    void Release(std::size_t k) { released = k + 1; }

    // Removes placeholder `k` at once (the shell refused to), and releases it.
    void Remove(std::size_t k)
    {
        if (!files->RemoveFile(names[k])) {
            stuck.push_back(names[k]);
        }
        Release(k);
    }

    // Ends the group: removes every placeholder not released.
    void End()
    {
        for (std::size_t k = released; k < made; ++k) {
            if (!files->RemoveFile(names[k])) {
                stuck.push_back(names[k]);
            }
        }
        released = made;
    }

    // Tries again to remove those that could not be removed before, once every file is back
    // where it was (and so is the folder of each). Only an empty file is taken: whatever else
    // stands at such a name now is no placeholder.
    void RetryStuck()
    {
        std::vector<std::wstring> still;
        for (const std::wstring& name : stuck) {
            if (files->IsEmptyFile(name) && !files->RemoveFile(name)) {
                still.push_back(name);
            }
        }
        stuck.swap(still);
    }

private:
    FileSystem* files;
    std::vector<std::wstring> names;
    std::size_t made = 0;
    std::size_t released = 0;
    // Placeholders that could not be removed when their group ended.
    std::vector<std::wstring> stuck;
};
