/*
 * Finds the module holding this code by the address of one of its own functions, then asks the
 * system for that module's file name, doubling the buffer until the name fits.
 */
#include "shellext/ThisLibrary.h"

#include <windows.h>

namespace {

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT leaves the module's load count as it is, so no FreeLibrary is owed for
    // this handle.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

} // namespace

std::wstring ThisLibraryPath()
{
    // Installation folders can be longer than MAX_PATH: grow the buffer until the path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means the name was cut; only a shorter one is whole.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ThisLibraryFolder()
{
    const std::wstring path = ThisLibraryPath();
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
