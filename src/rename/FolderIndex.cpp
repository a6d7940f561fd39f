/*
 * Gathers and moves the positions kept per folder in the path map: Inside joins every list at or
 * below a folder into one vector, and Move carries them along when a folder moves.
 */
#include "rename/FolderIndex.h"

std::vector<std::size_t> FolderIndex::Inside(const std::wstring& folder) const
{
    std::vector<std::size_t> positions;
    byFolder.ForEachAtOrInside(folder, [&positions](const std::vector<std::size_t>& added) {
        positions.insert(positions.end(), added.begin(), added.end());
    });
    return positions;
}

void FolderIndex::Move(const std::wstring& from, const std::wstring& to)
{
    byFolder.Move(
        from, to, true, [](std::vector<std::size_t>&) {},
        [](std::vector<std::size_t>& kept, std::vector<std::size_t>&& moved) {
            // Positions already filed under a folder the move lands on stay, and the moved ones
            // are appended after them.
            kept.insert(kept.end(), moved.begin(), moved.end());
        });
}
