#pragma once

#include <string>
#include <unordered_map>

// The names one folder holds, read with one listing: learning the stored names of many entries
// of a folder this way costs one pass over it instead of a directory look-up for each.
class FolderNames {
public:
    // Lists `folder`; false when it cannot be listed.
    bool Read(const std::wstring& folder);

    enum class Match { None, One, Several };
    // How many entries are named `name` but for case; with one, its name as stored. A name found
    // only as another entry's short name is not matched.
    Match Find(const std::wstring& name, std::wstring& stored) const;

private:
    struct Entry {
        // The name as stored when it may be the answer to a short name (12 units at most), so
        // that long names cost their key alone.
        std::wstring stored;
        bool twins = false;
    };
    std::unordered_map<std::wstring, Entry> byFoldedName;
};
