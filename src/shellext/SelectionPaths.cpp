#include "shellext/SelectionPaths.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/GlobalMemoryLock.h"
#include "platform/StorageMedium.h"

namespace {

FORMATETC FileListFormat()
{
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The paths of a DROPFILES block: strings one after the other, ended by an empty one. The block
// comes from another component, so every read stays inside the block's size.
template <typename Unit>
std::vector<std::wstring> ReadList(const Unit* first, const Unit* end)
{
    std::vector<std::wstring> paths;
    const Unit* at = first;
    while (at < end && *at != 0) {
        const Unit* stop = at;
        while (stop < end && *stop != 0) {
            ++stop;
        }
        if (stop == end) {
            return {};
        }
        if constexpr (sizeof(Unit) == sizeof(wchar_t)) {
            paths.emplace_back(reinterpret_cast<const wchar_t*>(at), static_cast<size_t>(stop - at));
        } else {
            const int count = static_cast<int>(stop - at);
            const int length = MultiByteToWideChar(CP_ACP, 0, at, count, nullptr, 0);
            std::wstring path(static_cast<size_t>(length), L'\0');
            MultiByteToWideChar(CP_ACP, 0, at, count, path.data(), length);
            paths.push_back(std::move(path));
        }
        at = stop + 1;
    }
    return at < end ? paths : std::vector<std::wstring>();
}

} // namespace

bool OffersPaths(IDataObject* selection)
{
    FORMATETC format = FileListFormat();
    return selection != nullptr && selection->QueryGetData(&format) == S_OK;
}

std::vector<std::wstring> SelectionPaths(IDataObject* selection)
{
    if (selection == nullptr) {
        return {};
    }
    FORMATETC format = FileListFormat();
    StorageMedium medium;
    if (FAILED(medium.GetFrom(selection, &format)) || medium.Get().tymed != TYMED_HGLOBAL) {
        return {};
    }
    const GlobalMemoryLock block(medium.Get().hGlobal);
    const auto* bytes = static_cast<const unsigned char*>(block.Data());
    const SIZE_T size = block.Size();
    if (bytes == nullptr || size < sizeof(DROPFILES)) {
        return {};
    }
    DROPFILES header{};
    memcpy(&header, bytes, sizeof header);
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size || (header.fWide && header.pFiles % 2 != 0)) {
        return {};
    }
    const size_t listBytes = size - header.pFiles;
    if (header.fWide) {
        const auto* first = reinterpret_cast<const wchar_t*>(bytes + header.pFiles);
        const size_t listUnits = listBytes / sizeof(wchar_t);
        return ReadList(first, first + listUnits);
    }
    const auto* first = reinterpret_cast<const char*>(bytes + header.pFiles);
    return ReadList(first, first + listBytes);
}

bool CanHandOn(const std::wstring& path)
{
    for (const wchar_t unit : path) {
        if (unit < L' ') {
            return false;
        }
    }
    const auto letter = [](wchar_t unit) { return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z'); };
    const bool onDrive = path.size() >= 3 && letter(path[0]) && path[1] == L':' && path[2] == L'\\';
    const bool onShare = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
                         path[2] != L'.' && path[2] != L'\\';
    return onDrive || onShare;
}
