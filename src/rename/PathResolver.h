#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "rename/FolderNames.h"

// Resolves paths to the one spelling (see PathSpelling.h), and further, so that a folder reached
// by two ways is one folder: the folder part of each path is taken where it really is (links,
// junctions, substituted and mapped drives followed), the last name as it stands (on Windows a
// link in a batch is renamed itself, never what it leads to; Wine moves what a Unix symbolic link
// leads to instead, as README says). Each folder is asked once.
class PathResolver {
public:
    // The one spelling, as ResolvePath gives it, asking the file system about each folder once
    // (its long form, and with a second path in it, its names in one listing) instead of walking
    // every name of every path. False as ResolvePath.
    bool Spell(const std::wstring& path, std::wstring& spelled);

    // Spell, then ResolveSpelled.
    bool Resolve(const std::wstring& path, std::wstring& resolved);

    // A path already in the one spelling, its folder taken where it really is. A folder that
    // cannot be opened keeps its spelling.
    std::wstring ResolveSpelled(const std::wstring& spelled);

private:
    struct SpelledFolder {
        bool exists = false;
        std::wstring longForm;
        // Whether the long form's names are all ones the system keeps as written.
        bool plain = false;
        unsigned asked = 0;
        bool listed = false;
        FolderNames names;
    };
    // The name of an entry of `folder` in its long form; false when there is no such entry.
    static bool LongNameIn(SpelledFolder& folder, const std::wstring& name, std::wstring& longName);

    // By each folder's full path exactly as it stands (a case-sensitive host folder may hold two
    // that differ in case only).
    std::unordered_map<std::wstring, SpelledFolder> spelledFolders;
    // Each folder's resolved spelling, exactly as it stands, with where it really is.
    std::map<std::wstring, std::wstring> finalFolders;
};

// Where the existing `folder` (in the one spelling, so "C:" is the root of drive C) really is,
// in the one spelling; false when the system cannot tell (it is missing, say).
bool FinalFolderPath(const std::wstring& folder, std::wstring& finalPath);

// When the entry at `path` is a link or junction (a reparse point), where it leads, in the one
// spelling; false otherwise, or when the system cannot tell.
bool LinkTargetOf(const std::wstring& path, std::wstring& target);
