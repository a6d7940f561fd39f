#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

// Where the sample Quillmoss.dll of the tests records how it was (un)registered, under HKCU.
inline constexpr const wchar_t* sampleLibraryKey = L"Software\\Quillmoss\\SampleLibrary";

// A string value under HKEY_CURRENT_USER, if it exists.
std::optional<std::wstring> ReadUserValue(const std::wstring& key, const std::wstring& name);
void DeleteUserKey(const std::wstring& key);

// A string value under HKEY_LOCAL_MACHINE, if it exists.
std::optional<std::wstring> ReadMachineValue(const std::wstring& key, const std::wstring& name);

// Every key and value under `key` of `root`, the key itself included: a key as its path (relative
// to `root`) mapped to nothing, a value as "key path|value name" mapped to its type and bytes. Two
// snapshots compare equal exactly when the tree is the same.
using RegistryTree = std::map<std::wstring, std::wstring>;
RegistryTree ReadRegistryTree(HKEY root, const std::wstring& key);
