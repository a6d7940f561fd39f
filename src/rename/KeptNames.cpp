#include "rename/KeptNames.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "rename/PathSpelling.h"

std::vector<std::size_t> KeepOldNamesFree(std::vector<std::wstring>& newPaths, const std::vector<std::wstring>& oldPaths)
{
    // Who is to take each new path; then, from every file that keeps its name, the files that
    // would take it, once each.
    std::vector<std::size_t> keeping;
    for (std::size_t i = 0; i < newPaths.size(); ++i) {
        if (newPaths[i].empty()) {
            keeping.push_back(i);
        }
    }
    // Most batches keep no name: they pay for nothing more.
    if (keeping.empty()) {
        return {};
    }
    // The takers by a hash of their folded new paths, in order of position within one hash: a
    // number a file rather than another copy of every path, which a batch of many files feels.
    const std::hash<std::wstring> hashOf;
    std::vector<std::pair<std::size_t, std::size_t>> takers;
    takers.reserve(newPaths.size() - keeping.size());
    for (std::size_t i = 0; i < newPaths.size(); ++i) {
        if (!newPaths[i].empty()) {
            takers.emplace_back(hashOf(CaseFolded(newPaths[i])), i);
        }
    }
    std::sort(takers.begin(), takers.end());
    const auto byHash = [](const std::pair<std::size_t, std::size_t>& a, const std::pair<std::size_t, std::size_t>& b) {
        return a.first < b.first;
    };
    std::vector<std::size_t> cleared;
    while (!keeping.empty()) {
        const std::wstring kept = CaseFolded(oldPaths[keeping.back()]);
        keeping.pop_back();
        const auto [first, last] = std::equal_range(takers.begin(), takers.end(), std::make_pair(hashOf(kept), std::size_t{0}), byHash);
        for (auto it = first; it != last; ++it) {
            std::wstring& taker = newPaths[it->second];
            // A taker already cleared keeps its name, and is on its way through `keeping` once.
            if (!taker.empty() && CaseFolded(taker) == kept) {
                taker.clear();
                cleared.push_back(it->second);
                keeping.push_back(it->second);
            }
        }
    }
    return cleared;
}
