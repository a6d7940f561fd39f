#include "shellext/RenameWindowStart.h"

#include "platform/UniqueHandle.h"
#include "shellext/MenuIdentity.h"
#include "shellext/SystemMessage.h"
#include "shellext/ThisLibrary.h"

RenameWindowStart StartRenameWindow(const std::wstring& listPath, int show)
{
    RenameWindowStart start;
    const std::wstring folder = ThisLibraryFolder();
    const std::wstring program = folder + renameWindowProgram;
    std::wstring commandLine = L"\"" + program + L"\" --delete-list --list \"" + listPath + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (show != 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
    }
    PROCESS_INFORMATION process{};
    // The window's current folder is the library's: a current folder cannot be renamed or
    // removed while the window is open, and the selection's own folders may be in the batch.
    if (folder.empty() || CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         folder.c_str(), &startup, &process) == FALSE) {
        const DWORD error = folder.empty() ? ERROR_MOD_NOT_FOUND : GetLastError();
        DeleteFileW(listPath.c_str());
        start.result = HRESULT_FROM_WIN32(error);
        start.problem = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                            ? L"The rename window " + program + L" is missing. Installing Quillmoss again puts it back."
                            : L"The rename window " + program + L" cannot be started (" + SystemMessage(error) + L").";
        return start;
    }
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
    // Explorer has the foreground; let the new window take it.
    AllowSetForegroundWindow(process.dwProcessId);
    start.result = S_OK;
    return start;
}
