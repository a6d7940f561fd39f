#include "renamew/RenameWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "bulkrename/RunReport.h"
#include "bulkrename/RunWatcher.h"
#include "renamew/HistoryWindow.h"
#include "renamew/WindowIds.h"
#include "renamew/WindowParts.h"

namespace {

constexpr UINT progressMessage = WM_APP + 1;
constexpr UINT doneMessage = WM_APP + 2;
constexpr int noButtonId = 0x7FFF;

// What happens takes the width left over.
constexpr ColumnSpec columns[] = {{L"Name", 190}, {L"New name", 130}, {L"Folder", 210}, {L"What happens", 340}};

// The work that moves files and shows its progress.
bool Moving(RenameWindow::Stage stage)
{
    return stage == RenameWindow::Stage::Running || stage == RenameWindow::Stage::Undoing;
}

// A question the engine asks the person (replace the files in the way?) holds the job until it is
// answered: as the session ends, nobody will, and No puts every file back.
BOOL CALLBACK DeclineQuestion(HWND box, LPARAM owner)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window handle EndSession passes
    if (GetWindow(box, GW_OWNER) == reinterpret_cast<HWND>(owner)) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    }
    return TRUE;
}

} // namespace

bool RenameWindow::Working(Stage stage)
{
    return stage == Stage::Previewing || stage == Stage::Recovering || Moving(stage);
}

bool RenameWindow::HoldsFiles(Stage stage)
{
    return stage == Stage::Recovering || Moving(stage);
}

RenameWindow::RenameWindow(PathList paths, std::wstring aboveThePreview)
    : batch(std::move(paths)), notes(std::move(aboveThePreview))
{
}

RenameWindow::~RenameWindow()
{
    // The loop only ends once no job runs; a worker still running here would be a fault of ours.
    if (worker.joinable()) {
        cancel = true;
        worker.join();
    }
}

bool RenameWindow::Run(int show)
{
    Create();
    if (window == nullptr) {
        return false;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    Start(Stage::Previewing, [this] {
        WindowWatcher::HoldPreview(cancel);
        return PreviewRename(batch);
    });
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab between the controls, Enter for the default button, Esc for Close, Alt and a letter for
        // a button: the keys of a dialog, in a window that can grow.
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top != nullptr && IsDialogMessageW(top, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Closed during the dry run, which moves nothing and holds nothing: the process ends now rather
    // than when the files are read (a long list takes a minute).
    if (!jobDone.load()) {
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    }
    return true;
}

void RenameWindow::Create()
{
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(renameWindowClass, OwnedWindowProcedure<RenameWindow>,
                        LoadIconW(nullptr, IDI_APPLICATION));
    const UINT systemDpi = DpiOf(nullptr);
    // As large as the rows want, within the screen at any scale.
    RECT workArea{0, 0, Scaled(1000, systemDpi), Scaled(600, systemDpi)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = std::min(Scaled(1000, systemDpi), static_cast<int>((workArea.right - workArea.left) * 9 / 10));
    const int height = std::min(Scaled(600, systemDpi), static_cast<int>((workArea.bottom - workArea.top) * 9 / 10));
    window = CreateWindowExW(WS_EX_CONTROLPARENT, renameWindowClass, L"Quillmoss Rename",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                             nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return;
    }
    summary = Control(window, L"STATIC", L"Reading the files\u2026", SS_LEFT | SS_NOPREFIX, summaryId);
    list = Control(window, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, rowsId,
                   WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    progress = Control(window, PROGRESS_CLASSW, L"", 0, progressId);
    ShowWindow(progress, SW_HIDE);
    status = Control(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, statusId);
    historyButton = Control(window, L"BUTTON", L"&History\u2026", WS_TABSTOP | BS_PUSHBUTTON, historyId);
    undoButton = Control(window, L"BUTTON", L"&Undo", WS_TABSTOP | BS_PUSHBUTTON, undoId);
    renameButton = Control(window, L"BUTTON", L"&Rename", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    closeButton = Control(window, L"BUTTON", L"Close", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    AddColumns(list, columns, std::size(columns), DpiOf(window));
    ApplyDpi(DpiOf(window));
    Enter(Stage::Previewing);
    SetFocus(list);
}

void RenameWindow::ApplyDpi(UINT newDpi)
{
    dpi = newDpi;
    font.Reset(MessageFont(dpi));
    for (HWND control : {summary, list, progress, status, historyButton, undoButton, renameButton, closeButton}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    }
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        ListView_SetColumnWidth(list, i, Scaled(columns[i].width, dpi));
    }
    Layout();
}

void RenameWindow::Layout()
{
    RECT client{};
    GetClientRect(window, &client);
    const int margin = Scaled(10, dpi);
    const int gap = Scaled(6, dpi);
    const int buttonWidth = Scaled(100, dpi);
    const int buttonHeight = Scaled(28, dpi);
    // Three lines: the summary names a path when something stops the batch.
    const int summaryHeight = Scaled(52, dpi);
    const int statusHeight = Scaled(18, dpi);
    const int progressHeight = Scaled(16, dpi);
    const int width = client.right - 2 * margin;
    const int buttonsTop = client.bottom - margin - buttonHeight;
    const int statusTop = buttonsTop - gap - statusHeight;
    const int progressTop = statusTop - gap / 2 - progressHeight;
    const int listTop = margin + summaryHeight + gap;
    MoveWindow(summary, margin, margin, width, summaryHeight, TRUE);
    MoveWindow(list, margin, listTop, width, std::max(progressTop - gap - listTop, 0), TRUE);
    ListView_SetColumnWidth(list, static_cast<int>(std::size(columns)) - 1, LVSCW_AUTOSIZE_USEHEADER);
    MoveWindow(progress, margin, progressTop, width, progressHeight, TRUE);
    MoveWindow(status, margin, statusTop, width, statusHeight, TRUE);
    MoveWindow(historyButton, margin, buttonsTop, buttonWidth, buttonHeight, TRUE);
    PlaceButtonsLeftward({closeButton, renameButton, undoButton}, client.right - margin, buttonsTop, buttonWidth, buttonHeight,
                         gap);
}

void RenameWindow::Failed(const char* what)
{
    exitCode = internalErrorExitCode;
    SetWindowTextA(summary, (std::string("Internal error: ") + what).c_str());
}

LRESULT RenameWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: Layout(); return 0;
    case WM_DPICHANGED: {
        const auto* suggested = MessageRecord<const RECT>(lParam);
        ApplyDpi(HIWORD(wParam));
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* limits = MessageRecord<MINMAXINFO>(lParam);
        limits->ptMinTrackSize = {Scaled(560, dpi), Scaled(300, dpi)};
        return 0;
    }
    case WM_NOTIFY: {
        auto* header = MessageRecord<NMHDR>(lParam);
        if (header->hwndFrom == list && header->code == LVN_GETDISPINFOW) {
            OnRowText(*MessageRecord<NMLVDISPINFOW>(lParam));
        }
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            OnCommand(LOWORD(wParam));
        }
        return 0;
    case progressMessage: ShowProgress(); return 0;
    case doneMessage: Finished(); return 0;
    // The keys of a dialog ask the window which button Enter presses.
    // Without one, the system would take IDOK: an id no control has makes Enter press nothing.
    case DM_GETDEFID: return MAKELRESULT(defaultButton == 0 ? noButtonId : defaultButton, DC_HASDEFID);
    case WM_CLOSE: OnCommand(IDCANCEL); return 0;
    // Logging off or shutting down is refused while files are moving; the system names the
    // window and lets the person wait or end it.
    case WM_QUERYENDSESSION: return HoldsFiles(stage) ? FALSE : TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            EndSession();
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RenameWindow::OnRowText(NMLVDISPINFOW& request) const
{
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows.size() || item.iSubItem < 0 ||
        item.iSubItem > static_cast<int>(RowColumn::WhatHappens)) {
        return;
    }
    const std::wstring text = RowText(rows[static_cast<std::size_t>(item.iItem)], static_cast<RowColumn>(item.iSubItem));
    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
}

void RenameWindow::OnCommand(int id)
{
    const bool busy = Working(stage);
    if ((id == IDOK || id == undoId) && GetTickCount64() < pressesFrom) {
        return;
    }
    switch (id) {
    case IDOK:
        if (stage == Stage::Preview && undoJournal.empty()) {
            Start(Stage::Running, [this] { return RunRename(batch, rows, Link()); });
        }
        break;
    case undoId:
        if (!busy && !undoJournal.empty()) {
            StartUndo(undoJournal, rows, false);
        }
        break;
    case historyId:
        if (!busy) {
            OpenHistory();
        }
        break;
    case IDCANCEL:
        if (!busy || stage == Stage::Previewing) {
            // A dry run moves nothing: the window goes at once, and the process with it (Run).
            DestroyWindow(window);
        } else if (stage != Stage::Recovering) {
            // A recovery only puts files back: it is not stopped half-way.
            cancel = true;
            SetWindowTextW(status, L"Cancelling: the files not yet done keep the names they had\u2026");
        }
        break;
    default: break;
    }
}

JobLink RenameWindow::Link()
{
    return JobLink{window, progressMessage, &board, &cancel};
}

void RenameWindow::Start(Stage next, std::function<JobResult()> job)
{
    const Stage before = stage;
    cancel = false;
    jobDone = false;
    board.Tell({});
    Enter(next);
    try {
        worker = std::thread([this, job = std::move(job)] {
            // What escapes the engine has put back the files it moved: the window says it failed.
            try {
                jobResult = job();
            } catch (const std::exception& exception) {
                jobResult = JobResult();
                jobResult.problem = L"Internal error: " + std::wstring(exception.what(), exception.what() +
                                                                                           std::strlen(exception.what()));
                jobResult.exitCode = internalErrorExitCode;
            } catch (...) {
                jobResult = JobResult();
                jobResult.problem = L"Internal error";
                jobResult.exitCode = internalErrorExitCode;
            }
            jobDone = true;
            PostMessageW(window, doneMessage, 0, 0);
        });
    } catch (const std::system_error&) {
        jobDone = true;
        Enter(before);
        SetWindowTextW(summary, L"Cannot start the work: the system has no thread to spare; nothing was done.");
        exitCode = internalErrorExitCode;
    }
}

void RenameWindow::EndSession()
{
    if (!HoldsFiles(stage)) {
        return;
    }
    cancel = true;
    // The process ends as soon as this returns. The worker is not joined here but waited for while
    // the messages sent to the window are answered: the engine asks its question by a message box
    // owned by the window, and a job may be waiting on that.
    while (!jobDone.load()) {
        EnumWindows(DeclineQuestion, reinterpret_cast<LPARAM>(window));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG sent{};
        PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void RenameWindow::StartUndo(const std::wstring& journal, const std::vector<BatchRow>& shown, bool confirmFirst)
{
    undoing = journal;
    Start(Stage::Undoing,
          [this, journal, &shown, confirmFirst] { return RunUndo(journal, shown, confirmFirst, Link()); });
}

void RenameWindow::Finished()
{
    worker.join();
    // Keys and clicks given while the work went on were meant for the window as it was: a second
    // Enter or click must not press what the window offers now (the Undo of the batch just
    // renamed, the Rename of a preview that changed).
    MSG typed{};
    while (PeekMessageW(&typed, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != FALSE ||
           PeekMessageW(&typed, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) != FALSE) {
    }
    JobResult result = std::move(jobResult);
    const Stage finished = stage;
    switch (result.kind) {
    case JobResult::Kind::Preview:
    case JobResult::Kind::Changed:
        ShowRows(std::move(result.rows), result.summary);
        // An undo's dry run is shown for the person to confirm with Undo.
        if (finished == Stage::Undoing) {
            undoJournal = undoing;
        }
        Enter(Stage::Preview);
        // What changed under the person is read before it is confirmed: with a click, not with the
        // Enter or the click that asked for it a moment ago.
        if (result.kind == JobResult::Kind::Changed) {
            defaultButton = 0;
            pressesFrom = GetTickCount64() + std::max<unsigned long long>(GetDoubleClickTime(), 500);
            SendMessageW(renameButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            SendMessageW(undoButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
        break;
    case JobResult::Kind::Ran:
        exitCode = result.exitCode;
        ShowRows(std::move(result.rows), result.summary);
        if (finished == Stage::Running) {
            batchRan = true;
            undoJournal = result.undoable ? result.journal : std::wstring();
        } else if (finished == Stage::Undoing) {
            // An undo cancelled or failed part-way can be taken up again.
            undoJournal = result.exitCode == Succeeded ? std::wstring() : undoing;
        } else {
            undoJournal.clear();
        }
        Enter(Stage::Ran);
        break;
    case JobResult::Kind::Refused:
        // Nothing moved: the window offers what it offered before.
        exitCode = result.exitCode;
        SetWindowTextW(summary, result.problem.c_str());
        if (result.nothingToUndo && undoing == undoJournal) {
            undoJournal.clear();
        }
        Enter(batchRan || !undoJournal.empty() ? Stage::Ran : Stage::Preview);
        break;
    }
}

void RenameWindow::ShowRows(std::vector<BatchRow> shown, std::wstring text)
{
    rows = std::move(shown);
    if (!notes.empty()) {
        text = notes + L" " + text;
    }
    SetWindowTextW(summary, text.c_str());
    ListView_SetItemCountEx(list, static_cast<int>(rows.size()), 0);
    InvalidateRect(list, nullptr, TRUE);
}

void RenameWindow::ShowProgress()
{
    if (!Moving(stage)) {
        return;
    }
    const WindowWatcher::Progress now = board.Latest();
    const int total = static_cast<int>(std::min<std::size_t>(now.total, 0x3FFFFFFF));
    SendMessageW(progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(2 * total));
    SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(now.movedAside + now.settled), 0);
    if (cancel) {
        return;
    }
    const bool renaming = now.settled > 0 || (now.movedAside == now.total && now.total > 0);
    std::wstring text = renaming ? L"Renaming " + GroupedNumber(now.settled)
                                 : L"Moving to temporary names " + GroupedNumber(now.movedAside);
    text += L" of " + GroupedNumber(now.total) + L": " + now.current;
    SetWindowTextW(status, text.c_str());
}

void RenameWindow::Enter(Stage next)
{
    if (HoldsFiles(next) && !HoldsFiles(stage)) {
        ShutdownBlockReasonCreate(window, L"Files are being renamed: wait until it ends, so that none is left under a temporary name.");
    } else if (!HoldsFiles(next) && HoldsFiles(stage)) {
        ShutdownBlockReasonDestroy(window);
    }
    stage = next;
    const bool working = Working(next);
    const bool running = Moving(next);
    EnableWindow(renameButton, next == Stage::Preview && undoJournal.empty() ? TRUE : FALSE);
    EnableWindow(undoButton, !working && !undoJournal.empty() ? TRUE : FALSE);
    EnableWindow(historyButton, working ? FALSE : TRUE);
    EnableWindow(closeButton, next == Stage::Recovering ? FALSE : TRUE);
    SetWindowTextW(closeButton, running ? L"Cancel" : L"Close");
    ShowWindow(progress, running ? SW_SHOW : SW_HIDE);
    if (running) {
        SendMessageW(progress, PBM_SETPOS, 0, 0);
        SetWindowTextW(status, next == Stage::Running ? L"Renaming\u2026" : L"Undoing\u2026");
    } else if (next == Stage::Recovering) {
        SetWindowTextW(status, L"Recovering\u2026");
    } else if (next != Stage::Previewing) {
        SetWindowTextW(status, L"");
    }
    // Enter presses the button that does what the window shows: Rename a preview, Undo an undo's
    // dry run. After a run it presses nothing, so that no Enter undoes what was just done.
    defaultButton = 0;
    if (next == Stage::Preview) {
        defaultButton = undoJournal.empty() ? IDOK : undoId;
    }
    SendMessageW(renameButton, BM_SETSTYLE, defaultButton == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    SendMessageW(undoButton, BM_SETSTYLE, defaultButton == undoId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void RenameWindow::OpenHistory()
{
    std::wstring chosen;
    const HistoryWindow::Choice choice = HistoryWindow(window).Run(chosen);
    if (choice == HistoryWindow::Choice::Undo) {
        // Chosen from a list of batches: its dry run is shown first, whatever it shows.
        StartUndo(chosen, noRows, true);
    } else if (choice == HistoryWindow::Choice::Recover) {
        Start(Stage::Recovering, [journal = chosen] { return RunRecovery(journal); });
    }
}
