// A window for the tests of the window driver (WindowDriver.h, DriveWindow.exe), laid out as
// QuillmossRenameW's main window is:
//
//     ListWindowFixture [--rows N] [--delay MS] [--copy-text] [ROW...]
//
// Window class "QuillmossListFixture", title "Quillmoss List Fixture". Controls:
//   1001 summary (STATIC): "Reading the names…" until the rows are in, then "N rows";
//   1002 list view (LVS_REPORT | LVS_OWNERDATA), columns "Name", "New name", "Folder",
//        "What happens": first every ROW (cells separated by '|'), then N made rows
//        "photo I.jpg", "Ärger I.jpg", "C:\Fotos\日本", "renamed" (I from 1); with --delay, the
//        rows come MS milliseconds after the window shows; with --copy-text, the list view's
//        questions are answered by copying each cell into its buffer, else by pointing at the text;
//   1004 status (STATIC): empty;
//   IDOK "&Rename": each press sets the summary to "Pressed K" (K counts the presses);
//   IDCANCEL "&Close": the program ends with exit code 3;
//   1005 "&Undo": disabled; a press would set the summary to "Undo pressed";
//   1006 "&Ask": asks a real MessageBoxW, captioned "Warning!", Yes and No, owned by the window,
//        then sets the summary to "Answered yes" or "Answered no".
// Its message loop runs IsDialogMessage, so Return presses IDOK and Escape IDCANCEL. Closing the
// window (WM_CLOSE) ends the program with exit code 4.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

constexpr int summaryId = 1001;
constexpr int listId = 1002;
constexpr int statusId = 1004;
constexpr int undoId = 1005;
constexpr int askId = 1006;
constexpr UINT_PTR rowsTimer = 1;

std::vector<std::vector<std::wstring>> rows;
int madeRows = 0;
bool copyText = false;
int presses = 0;
int exitCode = 0;
// The text of the cell last asked for when it is made on the fly; it lives until the next question.
std::wstring madeCell;

std::vector<std::wstring> SplitCells(const std::wstring& row)
{
    std::vector<std::wstring> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = row.find(L'|', start);
        cells.push_back(row.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) {
            return cells;
        }
        start = bar + 1;
    }
}

const std::wstring& CellText(int row, int column)
{
    static const std::wstring none;
    const auto index = static_cast<std::size_t>(row);
    if (index < rows.size()) {
        const auto& cells = rows[index];
        return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
    }
    const std::wstring number = std::to_wstring(row - static_cast<int>(rows.size()) + 1);
    switch (column) {
    case 0: madeCell = L"photo " + number + L".jpg"; break;
    case 1: madeCell = L"\u00C4rger " + number + L".jpg"; break;
    case 2: madeCell = L"C:\\Fotos\\\u65E5\u672C"; break;
    case 3: madeCell = L"renamed"; break;
    default: madeCell.clear(); break;
    }
    return madeCell;
}

void ShowRows(HWND window)
{
    const int count = static_cast<int>(rows.size()) + madeRows;
    SendDlgItemMessageW(window, listId, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    SetDlgItemTextW(window, summaryId, (std::to_wstring(count) + L" rows").c_str());
}

HWND AddControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id, int x, int y,
                int width, int height)
{
    const HWND control =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return control;
}

void Create(HWND window, int delay)
{
    AddControl(window, L"STATIC", L"Reading the names\u2026", SS_LEFT, summaryId, 10, 10, 600, 20);
    const HWND list = AddControl(window, WC_LISTVIEWW, L"", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                                                  LVS_SHOWSELALWAYS,
                                 listId, 10, 35, 600, 280);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t* headings[] = {L"Name", L"New name", L"Folder", L"What happens"};
    for (int column = 0; column < 4; ++column) {
        LVCOLUMNW description{};
        description.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        description.pszText = const_cast<wchar_t*>(headings[column]);
        description.cx = 145;
        description.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&description));
    }
    AddControl(window, L"STATIC", L"", SS_LEFT, statusId, 10, 322, 600, 20);
    AddControl(window, L"BUTTON", L"&Rename", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 10, 345, 90, 26);
    const HWND undo = AddControl(window, L"BUTTON", L"&Undo", WS_TABSTOP | BS_PUSHBUTTON, undoId, 110, 345, 90, 26);
    EnableWindow(undo, FALSE);
    AddControl(window, L"BUTTON", L"&Ask", WS_TABSTOP | BS_PUSHBUTTON, askId, 210, 345, 90, 26);
    AddControl(window, L"BUTTON", L"&Close", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 520, 345, 90, 26);
    SetFocus(list);
    if (delay > 0) {
        SetTimer(window, rowsTimer, static_cast<UINT>(delay), nullptr);
    } else {
        ShowRows(window);
    }
}

void AnswerDisplayInfo(NMLVDISPINFOW& info)
{
    if ((info.item.mask & LVIF_TEXT) == 0) {
        return;
    }
    const std::wstring& text = CellText(info.item.iItem, info.item.iSubItem);
    if (copyText) {
        lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
    } else {
        info.item.pszText = const_cast<wchar_t*>(text.c_str());
    }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        KillTimer(window, rowsTimer);
        ShowRows(window);
        return 0;
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.idFrom == listId && header.code == LVN_GETDISPINFOW) {
            AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
        }
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            SetDlgItemTextW(window, summaryId, (L"Pressed " + std::to_wstring(++presses)).c_str());
            return 0;
        case undoId:
            SetDlgItemTextW(window, summaryId, L"Undo pressed");
            return 0;
        case askId: {
            const int answer = MessageBoxW(window, L"\"\u00E4.txt\" is taken. Send it to the recycle bin?",
                                           L"Warning!", MB_YESNO | MB_ICONWARNING);
            SetDlgItemTextW(window, summaryId, answer == IDYES ? L"Answered yes" : L"Answered no");
            return 0;
        }
        case IDCANCEL:
            exitCode = 3;
            DestroyWindow(window);
            return 0;
        default:
            break;
        }
        break;
    case WM_CLOSE:
        exitCode = 4;
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(exitCode);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    int argumentCount = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &argumentCount);
    int delay = 0;
    for (int index = 1; index < argumentCount; ++index) {
        const std::wstring argument = arguments[index];
        if (argument == L"--rows" && index + 1 < argumentCount) {
            madeRows = _wtoi(arguments[++index]);
        } else if (argument == L"--delay" && index + 1 < argumentCount) {
            delay = _wtoi(arguments[++index]);
        } else if (argument == L"--copy-text") {
            copyText = true;
        } else {
            rows.push_back(SplitCells(argument));
        }
    }
    LocalFree(arguments);

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"QuillmossListFixture";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, L"QuillmossListFixture", L"Quillmoss List Fixture",
                                        WS_OVERLAPPEDWINDOW, 40, 40, 640, 420, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    Create(window, delay);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
