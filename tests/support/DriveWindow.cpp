// Drives the windows of a running program from a shell script (the demo, the benchmarks), as a
// person would, through WindowDriver.h. Run it with the wine-run of the build the program belongs
// to (the same Wine prefix, so the same window station, and the same architecture: the list view
// is read in the program's own memory layout).
//
//     DriveWindow window TARGET [TIMEOUT_MS]          prints "PID<TAB>CLASS<TAB>TITLE" of the window
//     DriveWindow wait-gone TARGET [TIMEOUT_MS]       waits until no such window shows; prints elapsed ms
//     DriveWindow text TARGET ID                      prints the text of control ID
//     DriveWindow state TARGET ID                     prints "enabled|disabled visible|hidden"
//     DriveWindow wait-text TARGET ID PREFIX [TIMEOUT_MS]
//                                                     waits until control ID's text starts with PREFIX;
//                                                     prints elapsed ms, a tab, the text
//     DriveWindow count TARGET [LIST_ID]              prints the list view's row count
//     DriveWindow headings TARGET [LIST_ID]           prints its column headings, tab-separated
//     DriveWindow rows TARGET [LIST_ID]               prints every row, cells tab-separated
//     DriveWindow wait-rows TARGET N [TIMEOUT_MS] [LIST_ID] [SUMMARY_ID]
//                                                     waits until the list view has N rows and the
//                                                     summary's text does not start with "Reading";
//                                                     prints elapsed ms
//     DriveWindow click TARGET ID                     presses button ID (BM_CLICK, posted: returns at
//                                                     once, also when the press opens a message box)
//     DriveWindow key TARGET KEY                      presses KEY where the window's focus is (posted
//                                                     WM_KEYDOWN/WM_KEYUP): return, escape, tab, space,
//                                                     up, down, delete, f5, or a virtual-key number
//     DriveWindow type TARGET KEY                     types KEY through the system's input (SendInput)
//                                                     after bringing the window to the foreground, as a
//                                                     keyboard would (under Xvfb, with Wine's windows
//                                                     unmanaged, the window does get the focus)
//     DriveWindow close TARGET                        asks the window to close (WM_CLOSE)
//     DriveWindow answer yes|no|ok|cancel [TIMEOUT_MS] [TARGET]
//                                                     waits for a message box captioned "Warning!" (of
//                                                     TARGET's process, when given), presses the answer,
//                                                     waits for it to close; prints the box's text
//
// TARGET is a process id (decimal: the Windows one, as tasklist or a test shows it; that process's
// topmost visible unowned window) or a window class name (such a window of any process), e.g.
// QuillmossRenameW or QuillmossRenameWHistory. Every command first waits for the window to show:
// up to TIMEOUT_MS where the command takes one, else 10 s. LIST_ID defaults to 1002, SUMMARY_ID to
// 1001 (QuillmossRenameW's list and summary). Elapsed ms count from DriveWindow's start.
//
// Output is UTF-8, one line ending in "\n" (no CR) each; to a console, it is written as wide text.
// Exit codes: 0 done, 1 the window, control or message box did not come or a wait timed out (one
// line on standard error says which), 2 bad usage.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/MessageBoxAnswerer.h"
#include "support/TestProcess.h"
#include "support/ToolConsole.h"
#include "support/WindowDriver.h"

namespace {

using std::chrono::milliseconds;

const auto startedAt = std::chrono::steady_clock::now();
constexpr milliseconds defaultTimeout{10000};

class Failure {
public:
    Failure(int code, std::wstring text) : exitCode(code), message(std::move(text)) {}
    int exitCode;
    std::wstring message;
};

long long ElapsedMs()
{
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - startedAt).count();
}

[[noreturn]] void Usage(const std::wstring& why)
{
    throw Failure(2, why + L" (see the head of tests/support/DriveWindow.cpp for the commands)");
}

long long Number(const std::wstring& text, const wchar_t* what)
{
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos || text.size() > 12) {
        Usage(std::wstring(what) + L" must be a number: " + text);
    }
    return std::stoll(text);
}

struct Target {
    DWORD processId = 0;
    std::wstring className;
    std::wstring spelled;
};

Target ReadTarget(const std::wstring& text)
{
    Target target;
    target.spelled = text;
    if (!text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos) {
        target.processId = static_cast<DWORD>(Number(text, L"a process id"));
    } else if (!text.empty()) {
        target.className = text;
    } else {
        Usage(L"no window named");
    }
    return target;
}

HWND Window(const Target& target, milliseconds timeout)
{
    const HWND window = WaitForTopWindow(target.processId, target.className, timeout);
    if (window == nullptr) {
        throw Failure(1, L"no window of " + target.spelled + L" showed within " + std::to_wstring(timeout.count()) +
                             L" ms");
    }
    return window;
}

HWND Control(HWND window, int id)
{
    const HWND control = GetDlgItem(window, id);
    if (control == nullptr) {
        throw Failure(1, L"the window has no control " + std::to_wstring(id));
    }
    return control;
}

std::wstring Joined(const std::vector<std::wstring>& cells)
{
    std::wstring line;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        line += (index == 0 ? L"" : L"\t") + cells[index];
    }
    return line;
}

UINT VirtualKey(const std::wstring& name)
{
    static const std::map<std::wstring, UINT> keys{
        {L"return", VK_RETURN}, {L"enter", VK_RETURN}, {L"escape", VK_ESCAPE}, {L"esc", VK_ESCAPE},
        {L"tab", VK_TAB},       {L"space", VK_SPACE},  {L"up", VK_UP},         {L"down", VK_DOWN},
        {L"delete", VK_DELETE}, {L"f5", VK_F5},        {L"home", VK_HOME},     {L"end", VK_END}};
    const auto found = keys.find(name);
    if (found != keys.end()) {
        return found->second;
    }
    return static_cast<UINT>(Number(name, L"a key"));
}

int Run(const std::vector<std::wstring>& arguments)
{
    if (arguments.empty()) {
        Usage(L"no command");
    }
    const std::wstring& command = arguments[0];
    const auto argument = [&](std::size_t index) -> std::optional<std::wstring> {
        return index < arguments.size() ? std::optional<std::wstring>(arguments[index]) : std::nullopt;
    };
    const auto required = [&](std::size_t index, const wchar_t* what) {
        if (index >= arguments.size()) {
            Usage(command + L": " + what + L" is missing");
        }
        return arguments[index];
    };
    const auto numberAt = [&](std::size_t index, const wchar_t* what, long long otherwise) {
        const auto text = argument(index);
        return text ? Number(*text, what) : otherwise;
    };
    const auto checkCount = [&](std::size_t most) {
        if (arguments.size() > most) {
            Usage(command + L": too many arguments");
        }
    };

    if (command == L"answer") {
        checkCount(4);
        static const std::map<std::wstring, int> answers{
            {L"yes", IDYES}, {L"no", IDNO}, {L"ok", IDOK}, {L"cancel", IDCANCEL}};
        const auto answer = answers.find(required(1, L"the answer"));
        if (answer == answers.end()) {
            Usage(L"answer: the answer is yes, no, ok or cancel");
        }
        const milliseconds timeout{numberAt(2, L"the time-out", defaultTimeout.count())};
        DWORD processId = 0;
        if (const auto targetText = argument(3)) {
            processId = WindowProcessId(Window(ReadTarget(*targetText), timeout));
        }
        const auto shown = AnswerMessageBox(answer->second, timeout, processId);
        if (!shown) {
            throw Failure(1, L"no \"Warning!\" message box showed within " + std::to_wstring(timeout.count()) + L" ms");
        }
        PrintLine(shown->text);
        return 0;
    }

    const Target target = ReadTarget(required(1, L"the window (a process id or a class name)"));
    if (command == L"window" || command == L"wait-gone") {
        checkCount(3);
        const milliseconds timeout{numberAt(2, L"the time-out", defaultTimeout.count())};
        if (command == L"window") {
            const HWND window = Window(target, timeout);
            PrintLine(std::to_wstring(WindowProcessId(window)) + L"\t" + WindowClassName(window) + L"\t" +
                  WindowText(window));
        } else {
            if (!WaitUntil([&] { return FindTopWindow(target.processId, target.className) == nullptr; }, timeout)) {
                throw Failure(1, L"a window of " + target.spelled + L" still shows after " +
                                     std::to_wstring(timeout.count()) + L" ms");
            }
            PrintLine(std::to_wstring(ElapsedMs()));
        }
        return 0;
    }
    if (command == L"text" || command == L"state" || command == L"click") {
        checkCount(3);
        const int id = static_cast<int>(Number(required(2, L"the control's id"), L"the control's id"));
        const HWND window = Window(target, defaultTimeout);
        const HWND control = Control(window, id);
        if (command == L"text") {
            PrintLine(WindowText(control));
        } else if (command == L"state") {
            PrintLine(std::wstring(IsWindowEnabled(control) ? L"enabled" : L"disabled") +
                  (IsWindowVisible(control) ? L" visible" : L" hidden"));
        } else if (!ClickButton(window, id)) {
            throw Failure(1, L"button " + std::to_wstring(id) + L" is " +
                                 (IsWindowEnabled(control) ? L"hidden" : L"disabled") + L": it cannot be pressed");
        }
        return 0;
    }
    if (command == L"wait-text") {
        checkCount(5);
        const int id = static_cast<int>(Number(required(2, L"the control's id"), L"the control's id"));
        const std::wstring prefix = required(3, L"the prefix");
        const milliseconds timeout{numberAt(4, L"the time-out", defaultTimeout.count())};
        const HWND window = Window(target, timeout);
        const HWND control = Control(window, id);
        std::wstring text;
        if (!WaitUntil([&] { return (text = WindowText(control)).rfind(prefix, 0) == 0; }, timeout)) {
            throw Failure(1, L"control " + std::to_wstring(id) + L" still reads \"" + text + L"\" after " +
                                 std::to_wstring(timeout.count()) + L" ms");
        }
        PrintLine(std::to_wstring(ElapsedMs()) + L"\t" + text);
        return 0;
    }
    if (command == L"count" || command == L"headings" || command == L"rows") {
        checkCount(3);
        const int id = static_cast<int>(numberAt(2, L"the list view's id", 1002));
        const HWND window = Window(target, defaultTimeout);
        const ListViewReader list(Control(window, id));
        if (!list.IsValid()) {
            throw Failure(1, L"list view " + std::to_wstring(id) + L": " + list.Problem());
        }
        if (command == L"count") {
            PrintLine(std::to_wstring(list.RowCount()));
        } else if (command == L"headings") {
            PrintLine(Joined(list.Headings()));
        } else {
            std::wstring all;
            for (const auto& row : list.Rows()) {
                all += Joined(row) + L"\n";
            }
            WriteText(GetStdHandle(STD_OUTPUT_HANDLE), all);
        }
        return 0;
    }
    if (command == L"wait-rows") {
        checkCount(6);
        const long long rows = Number(required(2, L"the row count"), L"the row count");
        const milliseconds timeout{numberAt(3, L"the time-out", defaultTimeout.count())};
        const int listId = static_cast<int>(numberAt(4, L"the list view's id", 1002));
        const int summaryId = static_cast<int>(numberAt(5, L"the summary's id", 1001));
        const HWND window = Window(target, timeout);
        const ListViewReader list(Control(window, listId));
        const HWND summary = Control(window, summaryId);
        if (!list.IsValid()) {
            throw Failure(1, L"list view " + std::to_wstring(listId) + L": " + list.Problem());
        }
        int count = 0;
        std::wstring text;
        if (!WaitUntil(
                [&] {
                    count = list.RowCount();
                    text = WindowText(summary);
                    return count == rows && text.rfind(L"Reading", 0) != 0;
                },
                timeout)) {
            throw Failure(1, L"the list view has " + std::to_wstring(count) + L" rows, not " + std::to_wstring(rows) +
                                 L", and the summary reads \"" + text + L"\" after " +
                                 std::to_wstring(timeout.count()) + L" ms");
        }
        PrintLine(std::to_wstring(ElapsedMs()));
        return 0;
    }
    if (command == L"key" || command == L"type") {
        checkCount(3);
        const UINT key = VirtualKey(required(2, L"the key"));
        const HWND window = Window(target, defaultTimeout);
        if (!(command == L"key" ? PressKey(window, key) : TypeKey(window, key))) {
            throw Failure(1, L"the key could not be posted (error " + std::to_wstring(GetLastError()) + L")");
        }
        return 0;
    }
    if (command == L"close") {
        checkCount(2);
        RequestClose(Window(target, defaultTimeout));
        return 0;
    }
    Usage(L"unknown command: " + command);
}

} // namespace

int main()
{
    try {
        return Run(ToolArguments());
    } catch (const Failure& failure) {
        WriteText(GetStdHandle(STD_ERROR_HANDLE), L"DriveWindow: " + failure.message + L"\n");
        return failure.exitCode;
    }
}
