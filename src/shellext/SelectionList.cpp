#include "shellext/SelectionList.h"

#include "platform/UniqueHandle.h"
#include "shellext/MenuIdentity.h"
#include "shellext/SystemMessage.h"

namespace {

SelectionList Failed(DWORD error, std::wstring problem)
{
    SelectionList list;
    list.result = HRESULT_FROM_WIN32(error);
    list.problem = std::move(problem) + L" (" + SystemMessage(error) + L").";
    return list;
}

std::wstring ListText(const std::vector<std::wstring>& paths)
{
    size_t length = 1;
    for (const std::wstring& path : paths) {
        length += path.size() + 2;
    }
    std::wstring text;
    text.reserve(length);
    text += L'\xFEFF';
    for (const std::wstring& path : paths) {
        text += path;
        text += L"\r\n";
    }
    return text;
}

} // namespace

SelectionList WriteSelectionList(const std::vector<std::wstring>& paths)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD folderLength = GetTempPathW(MAX_PATH + 1, folder);
    // The system's temporary names add up to 14 units to the folder, and some systems do not
    // check that they fit.
    if (folderLength == 0 || folderLength > MAX_PATH - 14) {
        return Failed(folderLength == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW,
                      L"Your temporary folder cannot be used: Windows does not say where it is, or its path is too long");
    }
    // A new, uniquely named, empty file: no other list, and no file of anybody else's, is
    // overwritten.
    wchar_t file[MAX_PATH] = {};
    if (GetTempFileNameW(folder, menuListPrefix, 0, file) == 0) {
        return Failed(GetLastError(), std::wstring(L"The list of the selection cannot be written to your temporary "
                                                   L"folder ") +
                                          folder);
    }
    const std::wstring text = ListText(paths);
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
    {
        const UniqueHandle handle(
            CreateFileW(file, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!handle.IsValid() || WriteFile(handle.Get(), text.data(), bytes, &written, nullptr) == FALSE) {
            error = GetLastError();
        } else if (written != bytes) {
            error = ERROR_DISK_FULL;
        }
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(file);
        return Failed(error, std::wstring(L"The list of the selection cannot be written to ") + file);
    }
    SelectionList list;
    list.result = S_OK;
    list.path = file;
    return list;
}
