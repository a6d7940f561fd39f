/*
 * Reads one folder's listing into a map keyed by case-folded name, then answers whether a name
 * matches none, one or several entries. For a single match, it returns how the entry is written
 * when that text was kept.
 */
#include "rename/FolderNames.h"

#include <windows.h>

#include "platform/FindHandle.h"
#include "rename/PathSpelling.h"

namespace {

// The longest name that can be valid in the 8.3 form ("NAME1234.EXT").
constexpr std::size_t shortNameMost = 12;

} // namespace

bool FolderNames::Read(const std::wstring& folder)
{
    byFoldedName.clear();
    WIN32_FIND_DATAW found{};
    // Without short names (Wine makes each up on the fly) and in large batches.
    const FindHandle listing(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!listing.IsValid()) {
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        // Two entries folding to the same key, such as "Readme.txt" and "README.TXT", mark the key
        // as twins. Only names of at most 12 units keep their own spelling.
        const auto [entry, added] = byFoldedName.try_emplace(CaseFolded(name));
        if (!added) {
            entry->second.twins = true;
        } else if (name.size() <= shortNameMost) {
            entry->second.stored = name;
        }
    } while (FindNextFileW(listing.Get(), &found));
    // The map is cleared first, so a listing that stops on any other error returns false with only
    // the names read so far.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

FolderNames::Match FolderNames::Find(const std::wstring& name, std::wstring& stored) const
{
    const auto entry = byFoldedName.find(CaseFolded(name));
    if (entry == byFoldedName.end()) {
        return Match::None;
    }
    if (entry->second.twins) {
        return Match::Several;
    }
    // With no spelling kept, the name as asked stands in for the stored one.
    stored = entry->second.stored.empty() ? name : entry->second.stored;
    return Match::One;
}
