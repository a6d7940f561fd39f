#include "support/TestRegistry.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/RegistryKey.h"

namespace {

std::optional<std::wstring> ReadValue(HKEY root, const std::wstring& key, const std::wstring& name)
{
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer.data());
}

// Reads the key `subkey` of the open key `parent` into `tree` under `path`, and its subkeys, each
// opened from its parent (a path from the root would be walked afresh for every key) and each
// value read in one call: the machine's classes are tens of thousands of keys, read several times a
// test. A name is never longer than 16,383 units; the data buffer grows when a value needs more.
void ReadTree(HKEY parent, const std::wstring& subkey, const std::wstring& path, RegistryTree& tree)
{
    RegistryKey key;
    if (RegOpenKeyExW(parent, subkey.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
        return;
    }
    tree[path];
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(256);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = 0;
        DWORD type = 0;
        DWORD bytes = 0;
        LSTATUS status = ERROR_MORE_DATA;
        while (status == ERROR_MORE_DATA) {
            nameLength = static_cast<DWORD>(name.size());
            bytes = static_cast<DWORD>(data.size());
            status = RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &bytes);
            if (status == ERROR_MORE_DATA) {
                data.resize(std::max<std::size_t>(bytes, 2 * data.size()));
            }
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        std::wstring text = L"type " + std::to_wstring(type) + L":";
        for (DWORD at = 0; at < bytes; ++at) {
            wchar_t hex[4];
            swprintf(hex, 4, L"%02x", data[at]);
            text += hex;
        }
        tree[path + L"|" + std::wstring(name.data(), nameLength)] = text;
    }
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key.Get(), index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        subkeys.emplace_back(name.data(), nameLength);
    }
    for (const std::wstring& child : subkeys) {
        ReadTree(key.Get(), child, path + L"\\" + child, tree);
    }
}

} // namespace

std::optional<std::wstring> ReadUserValue(const std::wstring& key, const std::wstring& name)
{
    return ReadValue(HKEY_CURRENT_USER, key, name);
}

std::optional<std::wstring> ReadMachineValue(const std::wstring& key, const std::wstring& name)
{
    return ReadValue(HKEY_LOCAL_MACHINE, key, name);
}

RegistryTree ReadRegistryTree(HKEY root, const std::wstring& key)
{
    RegistryTree tree;
    ReadTree(root, key, key, tree);
    return tree;
}

void DeleteUserKey(const std::wstring& key)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}
