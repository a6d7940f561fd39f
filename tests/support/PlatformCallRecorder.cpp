/*
 * Records this thread's calls to seven imported platform functions by putting replacements into
 * the program's import table through ImportHook, then forwards each call to the real function. The
 * constructor installs the hooks in a fixed order and publishes itself in the file-wide pointer
 * active. Each replacement in RecorderHooks formats its arguments into a line appended to calls,
 * finds its real function by its index in that order, and passes through unrecorded when the
 * caller is another thread. Calls returns the lines with temporary names masked, so expected lines
 * need not spell out their hex part.
 */
#include "support/PlatformCallRecorder.h"

#include <shlobj.h>

#include <cstdint>
#include <regex>
#include <sstream>

namespace {

// One recorder is recorded into at a time: a newer recorder replaces this pointer, and destroying
// any recorder sets it to null.
PlatformCallRecorder* active = nullptr;

// Lowercase hex without leading zeros, e.g. 31 gives "0x1f".
std::wstring Hex(unsigned long long value)
{
    std::wostringstream text;
    text << L"0x" << std::hex << value;
    return text.str();
}

// Only whether a pointer is set is written, so lines do not change with addresses from run to run.
std::wstring Pointer(const void* pointer)
{
    return pointer == nullptr ? L"null" : L"set";
}

std::wstring Text(const wchar_t* text)
{
    // e.g. a.txt is written as "a.txt" with its quotes; null is written bare, so the two can be
    // told apart.
    return text == nullptr ? L"null" : L"\"" + std::wstring(text) + L"\"";
}

// A shell path list: its paths up to the double zero.
std::wstring PathList(const wchar_t* list)
{
    if (list == nullptr) {
        return L"null";
    }
    std::wstring text = L"[";
    // Each entry ends at its own zero and the loop stops at the empty entry that makes the double
    // zero: "a\0b\0\0" gives ["a", "b"], and a list that starts with a zero gives [].
    for (const wchar_t* path = list; *path != L'\0'; path += wcslen(path) + 1) {
        text += (path == list ? L"\"" : L", \"") + std::wstring(path) + L"\"";
    }
    return text + L"]";
}

std::wstring Function(UINT function)
{
    switch (function) {
    case FO_MOVE: return L"FO_MOVE";
    case FO_COPY: return L"FO_COPY";
    case FO_DELETE: return L"FO_DELETE";
    case FO_RENAME: return L"FO_RENAME";
    // Any other code is written in hex.
    default: return Hex(function);
    }
}

// STARTUPINFOW: its size, and whether every other byte is zero.
std::wstring StartupInfo(const STARTUPINFOW* info)
{
    if (info == nullptr) {
        return L"null";
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(info);
    bool restZero = true;
    // Walks the raw bytes after cb, the first field, so any non-zero field, whatever its type,
    // shows as "rest not zero".
    for (std::size_t i = sizeof(info->cb); i < sizeof(STARTUPINFOW); ++i) {
        restZero = restZero && bytes[i] == 0;
    }
    return L"{cb=" + std::to_wstring(info->cb) + (restZero ? L", rest zero}" : L", rest not zero}");
}

} // namespace

std::wstring RecordedHandle(const void* handle)
{
    // A handle is written as its numeric value, e.g. 0x1a4; only null is spelled out.
    return handle == nullptr ? L"null" : Hex(reinterpret_cast<std::uintptr_t>(handle));
}

// The replacements of the hooked imports; each records, then calls the real function.
struct RecorderHooks {
    // Recording needs both a live recorder and the thread that constructed it; calls from every
    // other thread go straight to the real function.
    static bool Recording() { return active != nullptr && GetCurrentThreadId() == active->thread; }

    template <typename Function>
    static Function Real(std::size_t index)
    {
        // index is the position at which the constructor pushed the hook; Original gives the
        // function the replacement forwards to.
        return reinterpret_cast<Function>(active->hooks[index]->Original());
    }

    static int WINAPI RecordShellOperation(LPSHFILEOPSTRUCTW operation)
    {
        if (!Recording()) {
            // Calls that are not recorded still pass through the replacement and reach the real
            // function unchanged.
            return Real<decltype(&::SHFileOperationW)>(0)(operation);
        }
        // Every field of the structure is written in declaration order, pFrom and pTo as path
        // lists.
        active->calls.push_back(L"SHFileOperationW(hwnd=" + RecordedHandle(operation->hwnd) +
                                L", wFunc=" + Function(operation->wFunc) + L", pFrom=" + PathList(operation->pFrom) +
                                L", pTo=" + PathList(operation->pTo) + L", fFlags=" + Hex(operation->fFlags) +
                                L", fAnyOperationsAborted=" + std::to_wstring(operation->fAnyOperationsAborted) +
                                L", hNameMappings=" + Pointer(operation->hNameMappings) +
                                L", lpszProgressTitle=" + Text(operation->lpszProgressTitle) + L")");
        // The line is already recorded when a fault answers; failShellOperation is asked first, so
        // when both faults match, the call fails rather than reporting success.
        if (active->failShellOperation && active->failShellOperation(*operation)) {
            return ERROR_ACCESS_DENIED;
        }
        if (active->skipShellOperation && active->skipShellOperation(*operation)) {
            return 0;
        }
        return Real<decltype(&::SHFileOperationW)>(0)(operation);
    }

    static BOOL WINAPI RecordCreateProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                     LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                     LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                     LPPROCESS_INFORMATION processInformation)
    {
        // Whether to record is decided once before the real call and reused after it, so the line
        // and startedProcess agree.
        const bool recording = Recording();
        if (recording) {
            active->calls.push_back(
                L"CreateProcessW(application=" + Text(application) + L", commandLine=" + Text(commandLine) +
                L", processAttributes=" + Pointer(processAttributes) + L", threadAttributes=" +
                Pointer(threadAttributes) + L", inheritHandles=" + std::to_wstring(inheritHandles) +
                L", creationFlags=" + Hex(creationFlags) + L", environment=" + Pointer(environment) +
                L", currentDirectory=" + Text(currentDirectory) + L", startupInfo=" + StartupInfo(startupInfo) +
                L", processInformation=" + Pointer(processInformation) + L")");
        }
        const BOOL started = Real<decltype(&::CreateProcessW)>(1)(application, commandLine, processAttributes,
                                                              threadAttributes, inheritHandles, creationFlags,
                                                              environment, currentDirectory, startupInfo,
                                                              processInformation);
        if (recording && started) {
            // Keeping the handle lets RecordWait tell a wait on this child from any other wait
            // without writing handle values; only the most recently started process is kept.
            active->startedProcess = processInformation->hProcess;
        }
        return started;
    }

    static DWORD WINAPI RecordWait(HANDLE handle, DWORD milliseconds)
    {
        if (Recording()) {
            // A null handle never counts as the started process, even while startedProcess is
            // still null because nothing has started.
            const bool process = handle != nullptr && handle == active->startedProcess;
            active->calls.push_back(L"WaitForSingleObject(handle=" +
                                    std::wstring(process ? L"the started process" : L"another handle") +
                                    L", milliseconds=" + std::to_wstring(milliseconds) + L")");
        }
        return Real<decltype(&::WaitForSingleObject)>(2)(handle, milliseconds);
    }

    static void WINAPI RecordChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2)
    {
        if (Recording()) {
            active->calls.push_back(L"SHChangeNotify(wEventId=" + Hex(static_cast<ULONG>(eventId)) + L", uFlags=" +
                                    Hex(flags) + L", dwItem1=" + Pointer(item1) + L", dwItem2=" + Pointer(item2) +
                                    L")");
        }
        // SHChangeNotify returns nothing, so there is no result to forward.
        Real<decltype(&::SHChangeNotify)>(3)(eventId, flags, item1, item2);
    }

    static int WINAPI RecordCreateDirectory(HWND window, PCWSTR path)
    {
        if (Recording()) {
            active->calls.push_back(L"SHCreateDirectory(hwnd=" + RecordedHandle(window) + L", path=" + Text(path) + L")");
        }
        // Index 4 is the hook installed by ordinal 165.
        return Real<decltype(&::SHCreateDirectory)>(4)(window, path);
    }

    static int WINAPI RecordMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT type)
    {
        if (Recording()) {
            active->calls.push_back(L"MessageBoxW(hWnd=" + RecordedHandle(window) + L", lpText=" + Text(text) +
                                    L", lpCaption=" + Text(caption) + L", uType=" + Hex(type) + L")");
        }
        // The line is recorded before the real box shows, so it comes ahead of any call that
        // answering the box leads to.
        return Real<decltype(&::MessageBoxW)>(5)(window, text, caption, type);
    }

    static HRESULT WINAPI RecordQueryRecycleBin(LPCWSTR root, LPSHQUERYRBINFO info)
    {
        if (Recording()) {
            // Only the root path is written; info is an output the real call fills.
            active->calls.push_back(L"SHQueryRecycleBinW(pszRootPath=" + Text(root) + L")");
        }
        return Real<decltype(&::SHQueryRecycleBinW)>(6)(root, info);
    }
};

// thread is fixed at construction, so only the constructing thread's calls are ever recorded.
PlatformCallRecorder::PlatformCallRecorder() : thread(GetCurrentThreadId())
{
    // The order of the hooks is the index each replacement uses to find its real function.
    hooks.push_back(std::make_unique<ImportHook>("shell32.dll", "SHFileOperationW",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordShellOperation)));
    hooks.push_back(std::make_unique<ImportHook>("kernel32.dll", "CreateProcessW",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordCreateProcess)));
    hooks.push_back(std::make_unique<ImportHook>("kernel32.dll", "WaitForSingleObject",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordWait)));
    hooks.push_back(std::make_unique<ImportHook>("shell32.dll", "SHChangeNotify",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordChangeNotify)));
    // This import is looked up by ordinal, not by name, so the hook names the ordinal.
    hooks.push_back(std::make_unique<ImportHook>("shell32.dll", static_cast<WORD>(165),
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordCreateDirectory)));
    hooks.push_back(std::make_unique<ImportHook>("user32.dll", "MessageBoxW",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordMessageBox)));
    hooks.push_back(std::make_unique<ImportHook>("shell32.dll", "SHQueryRecycleBinW",
                                                 reinterpret_cast<void*>(&RecorderHooks::RecordQueryRecycleBin)));
    // active is published last, once hooks holds all seven entries the replacements index into.
    active = this;
}

PlatformCallRecorder::~PlatformCallRecorder()
{
    // active is cleared before the hooks come out, so no call made during unhooking is recorded.
    active = nullptr;
    hooks.clear();
}

std::vector<std::wstring> PlatformCallRecorder::Calls() const
{
    // e.g. "qms3F2A.tmp" becomes "qms*.tmp"; "qms" and ".tmp" must match in lower case, while the
    // hex digits may be either case. The pattern is built once and reused.
    static const std::wregex temporaryName(L"qms[0-9A-Fa-f]+\\.tmp");
    std::vector<std::wstring> lines;
    for (const std::wstring& call : calls) {
        // calls itself stays unchanged; the masking is redone on each call to Calls.
        lines.push_back(std::regex_replace(call, temporaryName, L"qms*.tmp"));
    }
    return lines;
}
