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
    // Only a show command the system knows: another would start the window hidden.
    if (show > SW_HIDE && show <= SW_MAX) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
    }
    PROCESS_INFORMATION process{};
    // A program or current folder past the system's path limit is refused here: some systems
    // start nothing sensible from one.
    if (folder.empty() || program.size() >= MAX_PATH) {
        DeleteFileW(listPath.c_str());
        const DWORD error = folder.empty() ? DWORD{ERROR_MOD_NOT_FOUND} : DWORD{ERROR_FILENAME_EXCED_RANGE};
        start.result = HRESULT_FROM_WIN32(error);
        start.problem = folder.empty() ? std::wstring(L"Quillmoss cannot tell which folder it was installed in.")
                                       : L"The rename window cannot be started from Quillmoss's folder " + folder +
                                             L": its path is too long. Installing Quillmoss in a shorter folder helps.";
        return start;
    }
    // The window's current folder is the library's: a current folder cannot be renamed or
    // removed while the window is open, and the selection's own folders may be in the batch.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &process) == FALSE) {
        const DWORD error = GetLastError();
        DeleteFileW(listPath.c_str());
        start.result = HRESULT_FROM_WIN32(error);
        start.problem = GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES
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
