#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A folder moved aside takes its contents along, so a source listed after a folder that holds it
// would no longer be where it was given ("dir /s" lists a folder before its contents). Phase 1
// therefore takes whatever lies inside a source before that source, keeping the order as given
// everywhere else; the letters still follow the order as given.
//
// The order to take `sources` (one spelling each) in, as positions in it; empty when that is the
// order as given, as it is for every list that names no folder before something inside it. A
// folder holds a path when the path starts with the folder as it is stored (its last name as given
// may differ in case; a file system that keeps "d" and "D" apart holds two folders there).
std::vector<std::size_t> ContentsFirstOrder(const std::vector<std::wstring>& sources);

// Whether the folder `folder` (a source, its last name as given) holds `path` (whose folders come
// as they are stored), as above; the disk is asked only when the two differ in case.
bool FolderHolds(const std::wstring& folder, const std::wstring& path);
