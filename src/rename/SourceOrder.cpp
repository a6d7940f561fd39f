#include "rename/SourceOrder.h"

#include <windows.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "platform/FindHandle.h"
#include "rename/PathSpelling.h"

namespace {

// Whether `path` starts with `folder` spelled exactly (a drive letter in either case).
bool SpelledAsStartOf(const std::wstring& folder, const std::wstring& path)
{
    const std::size_t drive = folder.size() >= 2 && folder[1] == L':' ? 1 : 0;
    return path.size() > folder.size() && CaseFolded(folder.substr(0, drive)) == CaseFolded(path.substr(0, drive)) &&
           path.compare(drive, folder.size() - drive, folder, drive, std::wstring::npos) == 0;
}

// `source` with its last name as the folder holding it stores it; `source` itself when it cannot
// be found. The folders on the way come in their stored spelling already.
std::wstring StoredSpelling(const std::wstring& source)
{
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW(source.c_str(), &found));
    return search.IsValid() ? FolderOf(source) + L"\\" + found.cFileName : source;
}

} // namespace

bool FolderHolds(const std::wstring& folder, const std::wstring& path)
{
    return SpelledAsStartOf(folder, path) || SpelledAsStartOf(StoredSpelling(folder), path);
}

std::vector<std::size_t> ContentsFirstOrder(const std::vector<std::wstring>& sources)
{
    std::vector<std::wstring> folded;
    folded.reserve(sources.size());
    for (const std::wstring& source : sources) {
        folded.push_back(CaseFolded(source));
    }
    // The first position of each path; the folders above a path are found as its prefixes.
    std::unordered_map<std::wstring_view, std::size_t> positions;
    positions.reserve(folded.size());
    for (std::size_t i = 0; i < folded.size(); ++i) {
        positions.emplace(folded[i], i);
    }
    // Each source goes where the last of itself and everything listed inside it stands: a folder
    // waits for its contents, a source no listed folder holds keeps its place.
    // A path names its folders as they are stored, a source its last name as given: where the two
    // differ in case, the folder holding the source is asked once how it stores the name, for a
    // file system that keeps "d" and "D" apart holds two folders there.
    std::unordered_map<std::size_t, std::wstring> stored;
    const auto holds = [&](std::size_t folder, std::size_t inside) {
        if (SpelledAsStartOf(sources[folder], sources[inside])) {
            return true;
        }
        // Asked once a folder, however many paths it holds.
        auto known = stored.find(folder);
        if (known == stored.end()) {
            known = stored.emplace(folder, StoredSpelling(sources[folder])).first;
        }
        return SpelledAsStartOf(known->second, sources[inside]);
    };
    std::vector<std::size_t> goesAt(sources.size());
    std::iota(goesAt.begin(), goesAt.end(), std::size_t{0});
    bool reordered = false;
    for (std::size_t j = 0; j < folded.size(); ++j) {
        const std::wstring_view path = folded[j];
        for (std::size_t cut = path.rfind(L'\\'); cut != std::wstring_view::npos && cut > 0;
             cut = path.rfind(L'\\', cut - 1)) {
            const auto folder = positions.find(path.substr(0, cut));
            if (folder != positions.end() && folder->second != j && holds(folder->second, j)) {
                reordered = reordered || folder->second < j;
                goesAt[folder->second] = std::max(goesAt[folder->second], j);
            }
        }
    }
    if (!reordered) {
        return {};
    }
    // A path listed again goes after its first listing, which alone can find it where it is.
    for (std::size_t j = 0; j < folded.size(); ++j) {
        const std::size_t first = positions.find(folded[j])->second;
        if (first != j) {
            goesAt[j] = std::max(goesAt[j], goesAt[first]);
        }
    }
    // A folder and what it holds wait for the same last source: the deeper goes first.
    const auto depth = [&folded](std::size_t i) { return std::count(folded[i].begin(), folded[i].end(), L'\\'); };
    std::vector<std::size_t> order(sources.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return goesAt[a] != goesAt[b] ? goesAt[a] < goesAt[b] : depth(a) > depth(b);
    });
    return order;
}
