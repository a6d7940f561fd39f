#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rename/PathMap.h"

// Positions in a list of paths by the folder each path lies in (compared without case), so that
// the paths in and below a folder that moves are found without walking the whole list.
class FolderIndex {
public:
    void Add(const std::wstring& folder, std::size_t position) { byFolder.At(folder).push_back(position); }
    bool Empty() const { return byFolder.Empty(); }
    void Clear() { byFolder.Clear(); }
    // Whether a position was added in `folder` or below it.
    bool HoldsAny(const std::wstring& folder) const { return byFolder.HoldsAny(folder); }
    // The positions added in `folder` or below it.
    std::vector<std::size_t> Inside(const std::wstring& folder) const;
    // The folder `from` moved to `to`: what was in or below it is in or below `to` now.
    void Move(const std::wstring& from, const std::wstring& to);

private:
    PathMap<std::vector<std::size_t>> byFolder;
};
