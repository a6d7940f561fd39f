#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "rename/FileSystem.h"
#include "rename/PathSpelling.h"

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

    // A name of the form the system gives placeholders that a file of the batch has or takes (in
    // any folder): no placeholder is given it. A placeholder at a file's old name would stand in
    // its way back, and one at a new name would be taken for a file outside the batch and put to
    // the question; which names the system gives is its own choice, so an overlay of the disk
    // picks others than the run does, and the two would part.
    void Avoid(const std::wstring& name) { avoided.insert(CaseFolded(name)); }

    // Starts a group of up to `count` placeholders; the group before must have ended.
    void Begin(std::size_t count)
    {
        names.assign(count, {});
        // A name the system made is written into room taken here, not into new memory.
        for (std::wstring& name : names) {
            name.reserve(MAX_PATH);
        }
        // Each name given while the ones before are held is another: at most one of each avoided.
        spares.assign(avoided.size(), {});
        for (std::wstring& spare : spares) {
            spare.reserve(MAX_PATH);
        }
        made = 0;
        released = 0;
    }

    // Makes the next placeholder in `folder`; false when the system cannot.
    bool Make(const std::wstring& folder)
    {
        if (made == names.size()) {
            return false;
        }
        // An avoided name is held until the system has given another, or it would give it again.
        std::size_t held = 0;
        bool given = false;
        while (files->MakeTemporaryFile(folder, names[made])) {
            if (!IsAvoided(names[made])) {
                given = true;
                break;
            }
            if (held == spares.size()) {
                // Given again while held: a system that does gets no more tries.
                Drop(names[made]);
                break;
            }
            spares[held++].swap(names[made]);
        }
        for (std::size_t k = 0; k < held; ++k) {
            Drop(spares[k]);
        }
        if (!given) {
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
        Drop(names[k]);
        Release(k);
    }

    // Ends the group: removes every placeholder not released.
    void End()
    {
        for (std::size_t k = released; k < made; ++k) {
            Drop(names[k]);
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
    bool IsAvoided(const std::wstring& path) const
    {
        return !avoided.empty() && avoided.count(CaseFolded(NameOf(path))) != 0;
    }

    void Drop(const std::wstring& path)
    {
        if (!files->RemoveFile(path)) {
            stuck.push_back(path);
        }
    }

    FileSystem* files;
    std::vector<std::wstring> names;
    std::size_t made = 0;
    std::size_t released = 0;
    // Placeholders that could not be removed when their group ended.
    std::vector<std::wstring> stuck;
    // Case-folded (see Avoid), and room for the placeholders given such a name.
    std::set<std::wstring> avoided;
    std::vector<std::wstring> spares;
};
