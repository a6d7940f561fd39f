#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rename/PathSpelling.h"

// Values kept by path, compared without case, for a batch whose folders move: a folder that moves
// takes along what lies inside it, so what is kept at paths inside it moves too. The one map the
// renamer, the overlay of the disk and the replay of a journal follow moved folders with.
template <typename Value>
class PathMap {
public:
    bool Empty() const { return byPath.empty(); }
    void Clear() { byPath.clear(); }

    Value* Find(const std::wstring& path)
    {
        const auto it = byPath.find(CaseFolded(path));
        return it == byPath.end() ? nullptr : &it->second;
    }

    // The value kept at `path`, or at the nearest folder above it, with the length of the path it
    // is kept at; null when there is none.
    const Value* Nearest(const std::wstring& path, std::size_t& length) const
    {
        if (byPath.empty()) {
            return nullptr;
        }
        const std::wstring key = CaseFolded(path);
        for (length = key.size(); length != std::wstring::npos && length > 0; length = key.rfind(L'\\', length - 1)) {
            const auto it = byPath.find(key.substr(0, length));
            if (it != byPath.end()) {
                return &it->second;
            }
        }
        return nullptr;
    }

    // The value kept at `path`, made when there is none.
    Value& At(const std::wstring& path) { return byPath[CaseFolded(path)]; }

    void Erase(const std::wstring& path) { byPath.erase(CaseFolded(path)); }

    // Whether anything is kept at `folder` or inside it.
    bool HoldsAny(const std::wstring& folder) const
    {
        const std::wstring key = CaseFolded(folder);
        if (byPath.count(key) != 0) {
            return true;
        }
        const auto inside = byPath.lower_bound(key + L"\\");
        return inside != byPath.end() && IsInsideFolder(inside->first, key);
    }

    // Calls `visit` with each value kept at `folder` or inside it.
    template <typename Visit>
    void ForEachAtOrInside(const std::wstring& folder, Visit visit) const
    {
        const std::wstring key = CaseFolded(folder);
        const auto last = byPath.lower_bound(PastFolder(key));
        for (auto it = byPath.lower_bound(key); it != last; ++it) {
            if (AtOrInside(it->first, key)) {
                visit(it->second);
            }
        }
    }

    // Forgets what is kept inside `folder` (not at it), calling `forget` with each value first.
    template <typename Forget>
    void EraseInside(const std::wstring& folder, Forget forget)
    {
        const std::wstring key = CaseFolded(folder);
        for (auto it = byPath.lower_bound(key + L"\\"); it != byPath.end() && IsInsideFolder(it->first, key);) {
            forget(it->second);
            it = byPath.erase(it);
        }
    }

    // The folder `from` moved to `to`: what was kept inside it (and at it, with `withFolder`) is
    // kept at the same place under `to`. `follow` is called with each value moved; a value that
    // lands where one is kept already is joined to it by `join(kept, moved)`. The new paths are
    // made before the map changes, and the entries are moved whole, so that running out of memory
    // leaves the map as it was (a join aside).
    template <typename Follow, typename Join>
    void Move(const std::wstring& from, const std::wstring& to, bool withFolder, Follow follow, Join join)
    {
        const std::wstring fromKey = CaseFolded(from);
        const std::wstring toKey = CaseFolded(to);
        const auto first = byPath.lower_bound(withFolder ? fromKey : fromKey + L"\\");
        const auto last = byPath.lower_bound(PastFolder(fromKey));
        std::vector<std::pair<std::wstring, typename Map::iterator>> moved;
        for (auto it = first; it != last; ++it) {
            if (withFolder ? AtOrInside(it->first, fromKey) : IsInsideFolder(it->first, fromKey)) {
                moved.emplace_back(toKey + it->first.substr(fromKey.size()), it);
            }
        }
        std::vector<typename Map::node_type> nodes;
        nodes.reserve(moved.size());
        for (auto& [key, it] : moved) {
            nodes.push_back(byPath.extract(it));
            nodes.back().key() = std::move(key);
        }
        for (auto& node : nodes) {
            follow(node.mapped());
            auto placed = byPath.insert(std::move(node));
            if (!placed.inserted) {
                join(placed.position->second, std::move(placed.node.mapped()));
            }
        }
    }

    // Move, where a moved value replaces one kept at its new path.
    template <typename Follow>
    void Move(const std::wstring& from, const std::wstring& to, bool withFolder, Follow follow)
    {
        Move(from, to, withFolder, follow, [](Value& kept, Value&& value) { kept = std::move(value); });
    }

private:
    using Map = std::map<std::wstring, Value>;

    // Paths at `key` and inside it sort together, between "KEY" and "KEY]" (']' follows '\').
    static std::wstring PastFolder(const std::wstring& key) { return key + L"]"; }

    static bool AtOrInside(const std::wstring& path, const std::wstring& key)
    {
        return path == key || IsInsideFolder(path, key);
    }

    // By case-folded path.
    Map byPath;
};
