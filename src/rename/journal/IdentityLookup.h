#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rename/journal/JournalFormat.h"

// How many entries each folder held when it was last read, by its path exactly as spelled.
using FolderSizes = std::map<std::wstring, std::size_t>;

// The identities (see FileIdentity) of the entries a run of steps moves aside, read with one
// query of each folder that holds many of them instead of an open of every entry: under Wine an
// open costs several times what an entry of a listing does. A folder is read when it was never
// read before or when the run moves at least a sixteenth of what it held then; the entries of
// other folders, and those a listing cannot vouch for (a link or junction, which a listing may
// describe by what it leads to; a name that another entry also answers to when case is ignored;
// a name spelled otherwise than it is stored; names not found), are asked about one by one.
// Paths are matched exactly as spelled, since folders of one host may differ in case only. Read
// just before the run, while nothing of it has moved.
class IdentityLookup {
public:
    IdentityLookup(KnownVolumes& knownVolumes, FolderSizes& knownSizes) : volumes(knownVolumes), sizes(knownSizes) {}

    // Reads the folders of `paths` that hold enough of them.
    void Read(const std::vector<std::wstring>& paths);

    std::string Identity(const std::wstring& path);

private:
    void ReadFolder(const std::wstring& folder, const std::set<std::wstring>& wanted);

    KnownVolumes& volumes;
    FolderSizes& sizes;
    // By path exactly as spelled.
    std::map<std::wstring, std::string> listed;
};
