#include "rename/PathSpelling.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cwctype>

namespace {

// GetFullPathNameW or GetLongPathNameW into `out`: one call where the result fits MAX_PATH, and
// only a longer one asked for again at the size the first call gave. False on failure.
template <typename Call>
bool CallForPath(Call call, std::wstring& out)
{
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    const auto size = static_cast<DWORD>(buffer.size());
    const DWORD length = call(buffer.data(), size);
    if (length == 0) {
        return false;
    }
    if (length < size) {
        out.assign(buffer.data(), length);
        return true;
    }
    std::wstring longer(length, L'\0');
    const DWORD longerLength = call(longer.data(), length);
    if (longerLength == 0 || longerLength >= length) {
        return false;
    }
    longer.resize(longerLength);
    out = std::move(longer);
    return true;
}

bool FullPathOf(const std::wstring& path, std::wstring& full)
{
    return CallForPath(
        [&path](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); }, full);
}

bool IsDriveLetter(wchar_t unit)
{
    return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    const std::size_t length = std::char_traits<wchar_t>::length(prefix);
    return text.size() >= length &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(length), prefix, static_cast<int>(length), TRUE) ==
               CSTR_EQUAL;
}

// The units of a full path that make its root: "C:\" or "\\server\share" (0 when neither).
std::size_t RootLength(const std::wstring& full)
{
    if (full.size() >= 3 && IsDriveLetter(full[0]) && full[1] == L':' && full[2] == L'\\') {
        return 3;
    }
    if (StartsWith(full, L"\\\\")) {
        const std::size_t server = full.find(L'\\', 2);
        if (server == std::wstring::npos || server == 2) {
            return 0;
        }
        const std::size_t share = full.find(L'\\', server + 1);
        return share == std::wstring::npos ? full.size() : share;
    }
    return 0;
}

// `full` (a device-namespace path, "\\?\..." or "\\.\...") as the same path without that prefix,
// when it has one that can go: a drive path or, after "\\?\UNC\", a share. Given literally as
// "\\?\...", every name is taken as it stands, so the prefix may only go when resolving the rest
// changes nothing ("\\?\C:\a." names a file "a.", which "C:\a." does not).
bool WithoutDevicePrefix(const std::wstring& full, bool literal, std::wstring& plain)
{
    if (StartsWith(full, L"\\\\?\\UNC\\")) {
        plain = L"\\\\" + full.substr(8);
    } else if (full.size() >= 7 && IsDriveLetter(full[4]) && full[5] == L':' && full[6] == L'\\') {
        plain = full.substr(4);
    } else {
        return false;
    }
    std::wstring resolved;
    if (!FullPathOf(plain, resolved) || (literal && resolved != plain)) {
        return false;
    }
    plain = std::move(resolved);
    return true;
}

} // namespace

bool FullPlainPath(const std::wstring& path, std::wstring& full)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return false;
    }
    // Only the exact "\\?\" form skips the system's resolving; "//?/" and "\\.\" are resolved.
    const bool literal = StartsWith(path, L"\\\\?\\");
    std::wstring text = path;
    if (!literal && !FullPathOf(path, text)) {
        return false;
    }
    if ((StartsWith(text, L"\\\\?\\") || StartsWith(text, L"\\\\.\\")) && !WithoutDevicePrefix(text, literal, text)) {
        return false;
    }
    // A device ("CON", "\\.\pipe\x") or another namespace is no entry of a folder.
    const std::size_t root = RootLength(text);
    if (root == 0) {
        return false;
    }
    while (text.size() > root && text.back() == L'\\') {
        text.pop_back();
    }
    if (text.size() <= root || !KeepsNamesAsWritten(text)) {
        return false;
    }
    full = std::move(text);
    return true;
}

bool KeepsNamesAsWritten(const std::wstring& full)
{
    const std::size_t root = RootLength(full);
    return root != 0 && full.size() > root && NamesArePlain(full) && !IsDeviceName(NameOf(full));
}

bool NamesArePlain(const std::wstring& full)
{
    const std::size_t root = RootLength(full);
    if (root == 0 || full.size() <= root) {
        return root != 0;
    }
    // Past the root every name must be kept as written; a share root's own names are the server's.
    for (std::size_t at = root == 3 ? 3 : root + 1; at <= full.size();) {
        const std::size_t slash = std::min(full.find(L'\\', at), full.size());
        if (!IsPlainName(full.substr(at, slash - at))) {
            return false;
        }
        at = slash + 1;
    }
    return true;
}

bool LongPathOf(const std::wstring& path, std::wstring& longForm)
{
    return CallForPath(
        [&path](wchar_t* buffer, DWORD size) { return GetLongPathNameW(path.c_str(), buffer, size); }, longForm);
}

bool IsShortFormName(const std::wstring& name)
{
    if (name.size() > 12) {
        return false;
    }
    std::wstring text = name;
    UNICODE_STRING unicode{};
    unicode.Buffer = text.data();
    unicode.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    unicode.MaximumLength = unicode.Length;
    BOOLEAN spaces = FALSE;
    return RtlIsNameLegalDOS8Dot3(&unicode, nullptr, &spaces) != FALSE;
}

bool ResolvePath(const std::wstring& path, std::wstring& resolved)
{
    std::wstring full;
    if (!FullPlainPath(path, full)) {
        return false;
    }
    return LongFormKept(std::move(full), resolved);
}

bool LongFormKept(std::wstring full, std::wstring& resolved)
{
    // A short name may stand for a name the system would not keep as written ("SP~AB12" for a
    // folder "sp " made on the host), which is refused as if it had been typed.
    std::wstring longForm;
    if (LongPathOf(full, longForm)) {
        if (longForm != full && !KeepsNamesAsWritten(longForm)) {
            return false;
        }
        resolved = std::move(longForm);
        return true;
    }
    // A missing entry keeps its spelling, but not in such a folder: what is made there (a
    // journal) could not be found again by the long path of its folder.
    const std::wstring folder = FolderOf(full);
    std::wstring longFolder;
    if (folder.size() > 2 && LongPathOf(folder, longFolder) && longFolder != folder && !NamesArePlain(longFolder)) {
        return false;
    }
    resolved = std::move(full);
    return true;
}

bool IsPlainName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.back() == L'.' || name.back() == L' ') {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](wchar_t unit) {
        return unit < 0x20 || std::wstring(L"<>:\"/|?*\\").find(unit) != std::wstring::npos;
    });
}

bool IsDeviceName(const std::wstring& name)
{
    std::wstring base = CaseFolded(name.substr(0, name.find(L'.')));
    base.erase(base.find_last_not_of(L' ') + 1);
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::any_of(std::begin(devices), std::end(devices), [&base](const wchar_t* device) { return base == device; })) {
        return true;
    }
    // COM1 to COM9 and LPT1 to LPT9, and with the superscript digits one to three.
    return base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0) &&
           std::wstring(L"123456789\u00b9\u00b2\u00b3").find(base[3]) != std::wstring::npos;
}

bool IsTemporaryName(const std::wstring& name)
{
    // Most names are told apart by their length and first letter, without the system folding case.
    if (name.size() < 8 || name.size() > 12 || (name[0] != L'q' && name[0] != L'Q')) {
        return false;
    }
    const std::wstring folded = CaseFolded(name);
    if (folded.rfind(L"QMS", 0) != 0 ||
        folded.compare(folded.size() - 4, 4, L".TMP") != 0) {
        return false;
    }
    // Five digits only as the counter runs past ffff: 10000 to 1ffff.
    if (folded.size() == 12 && folded[3] != L'1') {
        return false;
    }
    return std::all_of(folded.begin() + 3, folded.end() - 4, [](wchar_t unit) { return std::iswxdigit(unit) != 0; });
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring CaseFolded(std::wstring path)
{
    if (!path.empty()) {
        CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    }
    return path;
}

bool SamePath(const std::wstring& first, const std::wstring& second)
{
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool IsInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    return path.size() > folder.size() && path[folder.size()] == L'\\' &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

std::wstring Rebased(const std::wstring& path, const std::wstring& from, const std::wstring& to)
{
    return to + path.substr(from.size());
}
