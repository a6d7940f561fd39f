#include "bulkrename/Wildcards.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "platform/FindHandle.h"

namespace {

// Where wildcards may start: past a `\\?\` prefix (also written with slashes), whose question
// mark is none.
std::size_t WildcardSearchStart(const std::wstring& path)
{
    const auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
    const bool prefixed = path.size() >= 4 && separator(path[0]) && separator(path[1]) && path[2] == L'?' &&
                          separator(path[3]);
    return prefixed ? 4 : 0;
}

} // namespace

bool HasWildcards(const std::wstring& path)
{
    return path.find_first_of(L"*?", WildcardSearchStart(path)) != std::wstring::npos;
}

bool ExpandWildcards(const std::wstring& pattern, PathList& paths, std::wstring& problem)
{
    // The folder part ends at the last separator, or at the colon of "C:*.jpg".
    const std::size_t lastSeparator = pattern.find_last_of(L"\\/:");
    const std::size_t nameStart = lastSeparator == std::wstring::npos ? 0 : lastSeparator + 1;
    if (pattern.find_first_of(L"*?", WildcardSearchStart(pattern)) < nameStart) {
        problem = L"wildcards (* and ?) are expanded in the last name of a path only: " + pattern;
        return false;
    }
    const std::wstring folder = pattern.substr(0, nameStart);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (search.IsValid()) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L".." ||
                (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
                continue;
            }
            names.push_back(name);
        } while (FindNextFileW(search.Get(), &found));
    }
    if (names.empty()) {
        problem = L"nothing matches " + pattern;
        return false;
    }
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return StrCmpLogicalW(a.c_str(), b.c_str()) < 0; });
    for (const std::wstring& name : names) {
        paths.push_back(folder + name);
    }
    return true;
}
