#include "rename/PathResolver.h"

#include <windows.h>

#include <array>
#include <utility>

#include "platform/FindHandle.h"
#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"

namespace {

// The text of a final path without its "\\?\" prefix: "\\?\C:\D" is "C:\D", "\\?\UNC\s\x\D" is
// "\\s\x\D". False for what has no such spelling (a volume with no drive letter).
bool WithoutFinalPrefix(const std::wstring& finalText, std::wstring& plain)
{
    const std::wstring unc = L"\\\\?\\UNC\\";
    if (finalText.compare(0, unc.size(), unc) == 0) {
        plain = L"\\\\" + finalText.substr(unc.size());
        return true;
    }
    if (finalText.size() >= 7 && finalText.compare(0, 4, L"\\\\?\\") == 0 && finalText[5] == L':' &&
        finalText[6] == L'\\') {
        plain = finalText.substr(4);
        return true;
    }
    return false;
}

} // namespace

bool FinalFolderPath(const std::wstring& folder, std::wstring& finalPath)
{
    // A drive root is opened as "C:\": "C:" alone is the current folder of drive C.
    const std::wstring openPath = folder.size() == 2 && folder[1] == L':' ? folder + L'\\' : folder;
    // No access is asked for, only the entry itself: a folder the user may not read resolves too.
    const UniqueHandle handle(CreateFileW(openPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsValid()) {
        return false;
    }
    // One call where the path fits the buffer; a longer one is asked for again at its size.
    std::array<wchar_t, MAX_PATH + 8> buffer{};
    std::wstring finalText;
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD length = GetFinalPathNameByHandleW(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), flags);
    if (length == 0) {
        return false;
    }
    if (length < buffer.size()) {
        finalText.assign(buffer.data(), length);
    } else {
        finalText.resize(length);
        const DWORD size = length;
        length = GetFinalPathNameByHandleW(handle.Get(), finalText.data(), size, flags);
        if (length == 0 || length >= size) {
            return false;
        }
        finalText.resize(length);
    }
    std::wstring plain;
    if (!WithoutFinalPrefix(finalText, plain)) {
        return false;
    }
    // "C:\" is the root; every other folder ends without a separator.
    while (!plain.empty() && plain.back() == L'\\') {
        plain.pop_back();
    }
    if (plain.empty()) {
        return false;
    }
    finalPath = std::move(plain);
    return true;
}

bool PathResolver::Spell(const std::wstring& path, std::wstring& spelled)
{
    std::wstring full;
    if (!FullPlainPath(path, full)) {
        return false;
    }
    // A share's path is given back as it stands; the whole-path call keeps whatever the system
    // does with it.
    if (full.compare(0, 2, L"\\\\") == 0) {
        return LongFormKept(std::move(full), spelled);
    }
    const std::wstring folderPath = FolderOf(full);
    SpelledFolder& folder = spelledFolders[folderPath];
    if (folder.asked == 0) {
        // A drive's root ("C:") is its own long form.
        folder.exists = folderPath.size() == 2 || LongPathOf(folderPath, folder.longForm);
        if (folderPath.size() == 2) {
            folder.longForm = folderPath;
        }
        folder.plain = folder.longForm == folderPath || NamesArePlain(folder.longForm);
    }
    ++folder.asked;
    // A short name may stand for a name the system would not keep as written (a folder "sp "
    // made on the host, reached as "SP~AB12"), which is refused as if it had been typed, whether
    // or not the entry is there.
    if (folder.exists && !folder.plain) {
        return false;
    }
    const std::wstring name = NameOf(full);
    std::wstring longName;
    // As the whole-path call: a path whose entry is missing keeps the spelling it was given, and
    // no name but one in the 8.3 form changes. Where neither could change the answer, nothing is
    // asked.
    if (!folder.exists || (folder.longForm == folderPath && !IsShortFormName(name)) ||
        !LongNameIn(folder, name, longName)) {
        spelled = std::move(full);
        return true;
    }
    if (longName != name && (!IsPlainName(longName) || IsDeviceName(longName))) {
        return false;
    }
    spelled = folder.longForm + L"\\" + longName;
    return true;
}

bool PathResolver::LongNameIn(SpelledFolder& folder, const std::wstring& name, std::wstring& longName)
{
    // The second path in a folder reads its names: a folder of many sources costs one listing.
    if (!folder.listed && folder.asked >= 2) {
        folder.listed = folder.names.Read(folder.longForm);
    }
    // A name in the 8.3 form that the listing holds only in another case may as well be another
    // entry's short name: which of the two the system takes is its own affair, so it is asked,
    // and a path means the same entry wherever it stands in the batch.
    std::wstring stored;
    if (folder.listed && folder.names.Find(name, stored) == FolderNames::Match::One &&
        (!IsShortFormName(name) || stored == name)) {
        longName = name;
        return true;
    }
    // Not in the listing (a short name, an entry made since) or twins that differ in case only:
    // the system's own look-up decides.
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW((folder.longForm + L"\\" + name).c_str(), &found));
    if (!search.IsValid()) {
        return false;
    }
    longName = IsShortFormName(name) ? std::wstring(found.cFileName) : name;
    return true;
}

bool PathResolver::Resolve(const std::wstring& path, std::wstring& resolved)
{
    std::wstring spelled;
    if (!Spell(path, spelled)) {
        return false;
    }
    resolved = ResolveSpelled(spelled);
    return true;
}

std::wstring PathResolver::ResolveSpelled(const std::wstring& spelled)
{
    const std::wstring folder = FolderOf(spelled);
    auto known = finalFolders.find(folder);
    if (known == finalFolders.end()) {
        std::wstring finalPath;
        if (!FinalFolderPath(folder, finalPath)) {
            finalPath = folder;
        }
        known = finalFolders.emplace(folder, std::move(finalPath)).first;
    }
    return known->second + spelled.substr(folder.size());
}

bool LinkTargetOf(const std::wstring& path, std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           FinalFolderPath(path, target);
}
