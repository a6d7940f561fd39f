#pragma once

#include <windows.h>

#include <string>

// Starts the rename window from the library's own folder on a list file (see SelectionList.h),
// and does not wait for it. On failure the list file is deleted, since no window will.
struct RenameWindowStart {
    HRESULT result = E_FAIL;
    // Why the window could not be started, for the person: empty on success.
    std::wstring problem;
};

RenameWindowStart StartRenameWindow(const std::wstring& listPath, int show);
