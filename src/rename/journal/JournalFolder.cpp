/*
 * Finds the default journal folder under the user's local application data and lists the journal
 * files in a folder, leaving out folders whose names match the pattern.
 */
#include "rename/journal/JournalFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>

#include "platform/FindHandle.h"

std::wstring DefaultJournalFolder()
{
    std::array<wchar_t, MAX_PATH> localAppData{};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData.data()))) {
        return {};
    }
    return std::wstring(localAppData.data()) + L"\\Quillmoss\\Journal";
}

std::vector<std::wstring> JournalsIn(const std::wstring& folder)
{
    std::vector<std::wstring> journals;
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW((folder + L"\\*.journal").c_str(), &found));
    if (!search.IsValid()) {
        return journals;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            journals.push_back(folder + L"\\" + found.cFileName);
        }
    } while (FindNextFileW(search.Get(), &found));
    // FindNextFileW promises no order; sorting full paths that share one folder prefix orders them
    // by file name alone.
    std::sort(journals.begin(), journals.end());
    return journals;
}
