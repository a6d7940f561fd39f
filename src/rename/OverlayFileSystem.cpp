/*
 * Simulates a batch's file operations over the real disk. Every query goes through Look, which
 * finds the nearest overlay entry at or above a path and says whether the path maps to a real
 * location, to an empty file the overlay made, or to nothing. Move, Clear and MakeTemporaryFile
 * change only the overlay and movedTo maps, and movedTo records where each real entry ended up.
 * The shell calls reduce to Move and Clear, and AskToReplace records its paths and gives the fixed
 * answer.
 */
#include "rename/OverlayFileSystem.h"

#include <utility>

#include "files/FileOperation.h"
#include "rename/PathSpelling.h"
#include "rename/PlatformFileSystem.h"

namespace {

// The system's temporary names number up to 65,536 a folder.
constexpr std::size_t temporaryNamesPerFolder = 0x10000;

// Fills the four zeros with the low 16 bits of `number` in hex, most significant first: 0x1A2B
// gives "qms1a2b.tmp". Higher bits are dropped, so the names wrap after 65,536.
std::wstring TemporaryName(std::size_t number)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring name = L"qms0000.tmp";
    for (std::size_t digit = 0; digit < 4; ++digit) {
        name[6 - digit] = digits[(number >> (4 * digit)) & 0xF];
    }
    return name;
}

} // namespace

OverlayFileSystem::Seen OverlayFileSystem::Look(const std::wstring& path) const
{
    // With an empty overlay every path is the disk's own, and an empty path is never looked up.
    if (overlay.Empty() || path.empty()) {
        return {Seen::Kind::Disk, path};
    }
    std::size_t length = 0;
    const Entry* entry = overlay.Nearest(path, length);
    if (entry == nullptr) {
        return {Seen::Kind::Disk, path};
    }
    // A made file holds nothing, so only its exact path is Made and any path below it is Nothing.
    if (entry->made) {
        return {length == path.size() ? Seen::Kind::Made : Seen::Kind::Nothing, {}};
    }
    // An entry with no real path marks a place that was cleared or vacated.
    if (entry->real.empty()) {
        return {Seen::Kind::Nothing, {}};
    }
    // If C:\B is mapped to real C:\A, looking up C:\B\x gives a length of 4 and the real path
    // C:\A\x.
    return {Seen::Kind::Disk, entry->real + path.substr(length)};
}

bool OverlayFileSystem::Exists(const std::wstring& path)
{
    const Seen seen = Look(path);
    return seen.kind == Seen::Kind::Made || (seen.kind == Seen::Kind::Disk && ThePlatform().Exists(seen.real));
}

bool OverlayFileSystem::IsOpen(const std::wstring& path)
{
    const Seen seen = Look(path);
    return seen.kind == Seen::Kind::Disk && ThePlatform().IsOpen(seen.real);
}

bool OverlayFileSystem::IsEmptyFile(const std::wstring& path)
{
    const Seen seen = Look(path);
    return seen.kind == Seen::Kind::Made || (seen.kind == Seen::Kind::Disk && ThePlatform().IsEmptyFile(seen.real));
}

bool OverlayFileSystem::LinkTarget(const std::wstring& path, std::wstring& target)
{
    // A link leads to a path, not to an entry: to whatever stands there now.
    const Seen seen = Look(path);
    return seen.kind == Seen::Kind::Disk && ThePlatform().LinkTarget(seen.real, target) && Exists(target);
}

std::wstring OverlayFileSystem::Located(const std::wstring& path)
{
    const Seen seen = Look(path);
    return seen.kind == Seen::Kind::Disk ? seen.real : std::wstring();
}

std::vector<FileSystem::Found> OverlayFileSystem::EmptyTemporaryFilesIn(const std::wstring& folder)
{
    std::vector<Found> files;
    const Seen seen = Look(folder);
    if (seen.kind != Seen::Kind::Disk) {
        return files;
    }
    for (Found& found : ThePlatform().EmptyTemporaryFilesIn(seen.real)) {
        const std::wstring name = found.path.substr(seen.real.size());
        // A file the overlay moved away, or one that stands in for another, is not there to see.
        const Seen there = Look(folder + name);
        if (there.kind == Seen::Kind::Disk && there.real == found.path) {
            found.path = folder + name;
            files.push_back(std::move(found));
        }
    }
    return files;
}

bool OverlayFileSystem::MakeTemporaryFile(const std::wstring& folder, std::wstring& path)
{
    if (!Exists(folder)) {
        return false;
    }
    // Every candidate advances temporaryCount, so a name is not handed out twice in a run. After
    // 65,536 tries in a row every name has been tried, and the folder counts as full.
    for (std::size_t tries = 0; tries < temporaryNamesPerFolder; ++tries) {
        std::wstring candidate = folder + L"\\" + TemporaryName(temporaryCount++);
        if (!Exists(candidate)) {
            // The placeholder is made, with no real entry behind it.
            overlay.At(candidate) = {candidate, {}, true};
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool OverlayFileSystem::RemoveFile(const std::wstring& path)
{
    const Seen seen = Look(path);
    // Only a file may be removed: a made placeholder counts, while a real entry must exist and
    // must not carry the directory attribute.
    const bool file = seen.kind == Seen::Kind::Made ||
                      (seen.kind == Seen::Kind::Disk && ThePlatform().Exists(seen.real) &&
                       (GetFileAttributesW(seen.real.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0);
    if (file) {
        Clear(path);
    }
    return file;
}

void OverlayFileSystem::Clear(const std::wstring& path)
{
    // Entries inside `path` are forgotten, and the real entries they stood for are marked removed
    // in movedTo.
    overlay.EraseInside(path, [this](const Entry& entry) {
        if (!entry.real.empty()) {
            movedTo.At(entry.real).clear();
        }
    });
    const Seen seen = Look(path);
    if (seen.kind == Seen::Kind::Disk) {
        movedTo.At(seen.real).clear();
    }
    // The empty entry makes `path` and everything below it read as Nothing.
    overlay.At(path) = {path, {}, false};
}

bool OverlayFileSystem::Move(const std::wstring& from, const std::wstring& to)
{
    // Taken before the overlay changes, because it records what `from` stood for.
    const Seen seen = Look(from);
    if (!Exists(from) || Exists(to)) {
        return false;
    }
    // What the overlay says of the moved entry's contents moves with it; what it said of the
    // free place it moves to is stale.
    overlay.EraseInside(to, [](const Entry&) {});
    // Entries inside `from` keep their real path, their seen path is rewritten under `to`, and
    // movedTo follows them.
    overlay.Move(from, to, false, [this, &from, &to](Entry& entry) {
        entry.seen = to + entry.seen.substr(from.size());
        if (!entry.real.empty()) {
            movedTo.At(entry.real) = entry.seen;
        }
    });
    if (seen.kind == Seen::Kind::Disk) {
        movedTo.At(seen.real) = to;
    }
    // `to` now shows what `from` showed: the same real entry or a made file. `from` then reads as
    // Nothing.
    overlay.At(to) = {to, seen.real, seen.kind == Seen::Kind::Made};
    overlay.At(from) = {from, {}, false};
    return true;
}

bool OverlayFileSystem::ShellRename(HWND /*owner*/, const std::wstring& from, const std::wstring& to)
{
    return ShellAccepts(from) && ShellAccepts(to) && !to.empty() && Move(from, to);
}

bool OverlayFileSystem::ShellDelete(HWND /*owner*/, const std::wstring& path, bool /*recycle*/)
{
    if (!ShellAccepts(path) || !Exists(path)) {
        return false;
    }
    // Recycled or not, the entry is simply gone from the overlay.
    Clear(path);
    return true;
}

bool OverlayFileSystem::HasRecycleBin(const std::wstring& root)
{
    return ThePlatform().HasRecycleBin(root);
}

std::wstring OverlayFileSystem::VolumeOf(const std::wstring& folder)
{
    // The volumes are the real disk's; a folder the batch moved stays on its volume.
    const std::wstring real = Located(folder);
    return ThePlatform().VolumeOf(real.empty() ? folder : real);
}

bool OverlayFileSystem::AskToReplace(HWND /*owner*/, const std::vector<std::wstring>& takenPaths)
{
    // Named as they stand on the disk now, not through the temporary names of folders moved aside.
    taken.clear();
    for (const std::wstring& path : takenPaths) {
        std::wstring real = Located(path);
        if (real.empty()) {
            real = path;
        }
        taken.push_back(std::move(real));
    }
    // The answer is the one given at construction, whatever the paths.
    return yes;
}

std::wstring OverlayFileSystem::WhereIsNow(const std::wstring& realPath) const
{
    std::size_t length = 0;
    const std::wstring* now = movedTo.Nearest(realPath, length);
    if (now == nullptr) {
        return realPath;
    }
    // An empty value means removed, which carries down to everything inside it. Otherwise the rest
    // of the path is appended to where the nearest moved folder now stands.
    return now->empty() ? std::wstring() : *now + realPath.substr(length);
}
