#include "shellext/MenuRegistration.h"

#include <olectl.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/RegistryKey.h"
#include "platform/UniqueHandle.h"
#include "shellext/MenuIdentity.h"

namespace {

constexpr wchar_t classes[] = L"Software\\Classes\\";

std::wstring ClassKey() { return classes + std::wstring(L"CLSID\\") + renameMenuClassText; }

std::wstring ServerKey() { return ClassKey() + L"\\InprocServer32"; }

// The file types whose menus get the item: every file, and folders.
constexpr std::array<const wchar_t*, 2> menuOwners = {L"*", L"Directory"};

std::wstring HandlersKey(const wchar_t* owner) { return classes + std::wstring(owner) + L"\\shellex\\ContextMenuHandlers"; }

// The keys above a handler, from the top: a system may lack any of them (Wine has no Directory
// key), and those registration creates are removed with it, if nothing else has moved in.
std::array<std::wstring, 3> KeysAbove(const wchar_t* owner)
{
    return {classes + std::wstring(owner), classes + std::wstring(owner) + L"\\shellex", HandlersKey(owner)};
}

// Under the class key: the keys above the handlers that registration created, so that
// unregistration removes those and no key that was there before.
constexpr wchar_t createdKeysValue[] = L"CreatedKeys";

std::wstring HandlerKey(const wchar_t* owner) { return HandlersKey(owner) + L"\\" + renameMenuHandlerName; }

LSTATUS WriteText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Creates `path` (and what is missing above it) and sets its default value.
LSTATUS WriteKey(const std::wstring& path, const std::wstring& value)
{
    RegistryKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                     key.Receive(), nullptr);
    if (status == ERROR_SUCCESS) {
        status = WriteText(key.Get(), nullptr, value);
    }
    return status;
}

// The default value of `path`, or nothing when the key or the value is missing.
bool ReadDefault(const std::wstring& path, std::wstring& value)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return true;
}

bool KeyExists(const std::wstring& path)
{
    RegistryKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
}

std::vector<std::wstring> CreatedKeys()
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, ClassKey().c_str(), createdKeysValue, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::wstring text(bytes / sizeof(wchar_t) + 2, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, ClassKey().c_str(), createdKeysValue, RRF_RT_REG_MULTI_SZ, nullptr,
                     text.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<std::wstring> keys;
    for (size_t at = 0; at < text.size() && text[at] != L'\0';) {
        const size_t end = text.find(L'\0', at);
        keys.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return keys;
}

LSTATUS WriteCreatedKeys(const std::vector<std::wstring>& keys)
{
    std::wstring text;
    for (const std::wstring& key : keys) {
        text += key;
        text += L'\0';
    }
    text += L'\0';
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, ClassKey().c_str(), createdKeysValue, REG_MULTI_SZ, text.data(),
                           static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

LSTATUS DeleteKeyTree(const std::wstring& path)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        // RegDeleteTreeW empties a key but leaves it.
        const LSTATUS removed = RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
        return removed == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : removed;
    }
    return status;
}

// Deletes `path` only if nothing is in it: no subkey, no value.
void DeleteIfEmpty(const std::wstring& path)
{
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
        return;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0) {
        return;
    }
    key.Reset();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
}

// Whether two paths name one existing file, however each is spelled.
bool SameFile(const std::wstring& first, const std::wstring& second)
{
    const auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& information) {
        const UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
        return file.IsValid() && GetFileInformationByHandle(file.Get(), &information) != FALSE;
    };
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return identity(first, a) && identity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The class is another copy's when it names a library that exists and is not this one.
bool RegisteredForAnotherCopy(const std::wstring& libraryPath)
{
    std::wstring registered;
    if (!ReadDefault(ServerKey(), registered) || registered.empty()) {
        return false;
    }
    return GetFileAttributesW(registered.c_str()) != INVALID_FILE_ATTRIBUTES && !SameFile(registered, libraryPath);
}

LSTATUS RemoveHandler(const wchar_t* owner)
{
    // A handler of that name that starts another class is not ours to remove.
    std::wstring value;
    if (!ReadDefault(HandlerKey(owner), value) || _wcsicmp(value.c_str(), renameMenuClassText) != 0) {
        return ERROR_SUCCESS;
    }
    return DeleteKeyTree(HandlerKey(owner));
}

LSTATUS RemoveAll()
{
    LSTATUS first = ERROR_SUCCESS;
    const auto keep = [&first](LSTATUS status) {
        if (first == ERROR_SUCCESS) {
            first = status;
        }
    };
    // Handlers first, so that no menu names a class that is already gone.
    for (const wchar_t* owner : menuOwners) {
        keep(RemoveHandler(owner));
    }
    // The keys registration created above the handlers, the deepest first; the value names no
    // other key than those, whatever it holds.
    std::vector<std::wstring> created;
    for (const std::wstring& key : CreatedKeys()) {
        for (const wchar_t* owner : menuOwners) {
            const std::array<std::wstring, 3> above = KeysAbove(owner);
            if (std::find(above.begin(), above.end(), key) != above.end()) {
                created.push_back(key);
            }
        }
    }
    std::sort(created.begin(), created.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& key : created) {
        DeleteIfEmpty(key);
    }
    keep(DeleteKeyTree(ClassKey()));
    return first;
}

LSTATUS WriteAll(const std::wstring& libraryPath)
{
    // Which keys above the handlers are missing is noted before any of them is made, so that a
    // registration that fails half way is undone as exactly as a whole one.
    std::vector<std::wstring> created = CreatedKeys();
    for (const wchar_t* owner : menuOwners) {
        for (const std::wstring& key : KeysAbove(owner)) {
            if (!KeyExists(key) && std::find(created.begin(), created.end(), key) == created.end()) {
                created.push_back(key);
            }
        }
    }
    LSTATUS status = WriteKey(ClassKey(), L"Quillmoss rename menu");
    if (status == ERROR_SUCCESS) {
        status = WriteCreatedKeys(created);
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    {
        RegistryKey server;
        status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, ServerKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                 server.Receive(), nullptr);
        if (status == ERROR_SUCCESS) {
            status = WriteText(server.Get(), nullptr, libraryPath);
        }
        if (status == ERROR_SUCCESS) {
            status = WriteText(server.Get(), L"ThreadingModel", L"Apartment");
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
    }
    for (const wchar_t* owner : menuOwners) {
        status = WriteKey(HandlerKey(owner), renameMenuClassText);
        if (status != ERROR_SUCCESS) {
            return status;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace

HRESULT RegisterRenameMenu(const std::wstring& libraryPath)
{
    if (libraryPath.empty()) {
        return SELFREG_E_CLASS;
    }
    const LSTATUS status = WriteAll(libraryPath);
    if (status != ERROR_SUCCESS) {
        RemoveAll();
        return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}

HRESULT UnregisterRenameMenu(const std::wstring& libraryPath)
{
    if (RegisteredForAnotherCopy(libraryPath)) {
        return S_OK;
    }
    const LSTATUS status = RemoveAll();
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}
