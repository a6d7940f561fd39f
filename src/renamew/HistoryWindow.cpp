#include "renamew/HistoryWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "renamew/WindowIds.h"
#include "renamew/WindowParts.h"
#include "rename/journal/JournalFolder.h"

namespace {

constexpr UINT readMessage = WM_APP + 1;

constexpr ColumnSpec historyColumns[] = {{L"Began", 140}, {L"State", 80}, {L"What", 330}, {L"Journal", 330}};

std::wstring Wide(const char* text)
{
    std::wstring wide;
    for (; *text != '\0'; ++text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    }
    return wide;
}

} // namespace

HistoryWindow::HistoryWindow(HWND ownerWindow) : owner(ownerWindow)
{
}

HistoryWindow::Choice HistoryWindow::Run(std::wstring& journal)
{
    Create();
    if (window == nullptr) {
        return Choice::None;
    }
    // Modal: the rename window waits, and takes no clicks, until the history is closed.
    EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    // Every journal is read whole to tell what its batch renamed, which takes seconds for large
    // ones: a thread reads them while the window answers, and can be closed.
    try {
        // The window's handle as it is now: the window clears its own when it goes.
        reader = std::thread([this, history = window] {
            Read();
            PostMessageW(history, readMessage, 0, 0);
        });
    } catch (const std::system_error&) {
        Read();
        Fill();
    }
    MSG message{};
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (message.message == WM_QUIT) {
        // The quit belongs to the loop of the rename window.
        PostQuitMessage(static_cast<int>(message.wParam));
    }
    journal = chosenJournal;
    return choice;
}

HistoryWindow::~HistoryWindow()
{
    // However Run ends, the reader stops, the history goes and the rename window takes clicks again.
    // The owner first, so that the system hands it the activation when the history goes. The
    // reader stops before its next journal.
    EnableWindow(owner, TRUE);
    if (window != nullptr) {
        DestroyWindow(window);
    }
    SetActiveWindow(owner);
    stopReading = true;
    if (reader.joinable()) {
        reader.join();
    }
}

void HistoryWindow::Create()
{
    RegisterWindowClass(historyWindowClass, OwnedWindowProcedure<HistoryWindow>, nullptr);
    const UINT ownerDpi = DpiOf(owner);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, historyWindowClass,
                             L"Quillmoss Rename: History", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             ownerRect.left + Scaled(30, ownerDpi), ownerRect.top + Scaled(30, ownerDpi),
                             Scaled(940, ownerDpi), Scaled(460, ownerDpi), owner, nullptr, GetModuleHandleW(nullptr),
                             this);
    if (window == nullptr) {
        return;
    }
    dpi = DpiOf(window);
    list = Control(window, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                   historyRowsId, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    undoButton = Control(window, L"BUTTON", L"&Undo", WS_TABSTOP | BS_PUSHBUTTON, historyUndoId);
    recoverButton = Control(window, L"BUTTON", L"&Recover", WS_TABSTOP | BS_PUSHBUTTON, historyRecoverId);
    closeButton = Control(window, L"BUTTON", L"&Close", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    font.Reset(MessageFont(dpi));
    for (HWND control : {list, undoButton, recoverButton, closeButton}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    }
    AddColumns(list, historyColumns, std::size(historyColumns), dpi);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"Reading the journals\u2026");
    ListView_InsertItem(list, &item);
    OnSelection();
    Layout();
    SetFocus(list);
}

void HistoryWindow::Read()
{
    // Nothing may escape the thread; a history that cannot be read shows as empty.
    try {
        folder = DefaultJournalFolder();
        std::vector<BatchRecord> batches = folder.empty() ? std::vector<BatchRecord>() : BatchesIn(folder);
        // Newest first, as people look for the batch they just ran.
        for (auto batch = batches.rbegin(); batch != batches.rend() && !stopReading; ++batch) {
            BatchSummary summary = SummaryOf(batch->journal);
            read.push_back({std::move(*batch), std::move(summary)});
        }
    } catch (...) {
        read.clear();
    }
}

void HistoryWindow::Fill()
{
    entries = std::move(read);
    ListView_DeleteAllItems(list);
    if (entries.empty()) {
        const std::wstring none = L"No batches in " + (folder.empty() ? std::wstring(L"the journal folder") : folder);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<wchar_t*>(none.c_str());
        ListView_InsertItem(list, &item);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        std::wstring what = Described(entry.summary);
        if (!entry.batch.undoes.empty()) {
            what.insert(0, L"undo of " + entry.batch.undoes + L": ");
        }
        const std::wstring texts[] = {LocalTimeText(entry.batch.began), Wide(StateName(entry.batch.state)), what,
                                      entry.batch.journal};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(texts[0].c_str());
        const int at = ListView_InsertItem(list, &item);
        for (int column = 1; column < static_cast<int>(std::size(texts)); ++column) {
            ListView_SetItemText(list, at, column, const_cast<wchar_t*>(texts[column].c_str()));
        }
    }
    if (!entries.empty()) {
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    OnSelection();
}

void HistoryWindow::Layout()
{
    RECT client{};
    GetClientRect(window, &client);
    const int margin = Scaled(10, dpi);
    const int gap = Scaled(6, dpi);
    const int buttonWidth = Scaled(100, dpi);
    const int buttonHeight = Scaled(28, dpi);
    const int buttonsTop = client.bottom - margin - buttonHeight;
    MoveWindow(list, margin, margin, client.right - 2 * margin, std::max(buttonsTop - gap - margin, 0), TRUE);
    PlaceButtonsLeftward({closeButton, recoverButton, undoButton}, client.right - margin, buttonsTop, buttonWidth, buttonHeight,
                         gap);
}

const HistoryWindow::Entry* HistoryWindow::Selected() const
{
    const int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    return at >= 0 && static_cast<std::size_t>(at) < entries.size() ? &entries[static_cast<std::size_t>(at)] : nullptr;
}

void HistoryWindow::OnSelection()
{
    const Entry* entry = Selected();
    // Only a finished batch that left files away from their old names can be undone; only one cut
    // short, that no running batch still writes, is recovered.
    const bool undo = entry != nullptr && entry->batch.state == BatchRecord::State::Done && entry->summary.renamed > 0;
    const bool recover = entry != nullptr && entry->batch.state == BatchRecord::State::CutShort;
    EnableWindow(undoButton, undo ? TRUE : FALSE);
    EnableWindow(recoverButton, recover ? TRUE : FALSE);
}

void HistoryWindow::Choose(Choice chosen)
{
    const Entry* entry = Selected();
    if (entry == nullptr || (chosen == Choice::Undo && IsWindowEnabled(undoButton) == FALSE) ||
        (chosen == Choice::Recover && IsWindowEnabled(recoverButton) == FALSE)) {
        return;
    }
    choice = chosen;
    chosenJournal = entry->batch.journal;
    done = true;
}

void HistoryWindow::Failed(const char*)
{
    // The history closes having chosen nothing.
    choice = Choice::None;
    done = true;
}

LRESULT HistoryWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: Layout(); return 0;
    case readMessage:
        reader.join();
        Fill();
        return 0;
    case WM_NOTIFY: {
        const auto* header = MessageRecord<const NMHDR>(lParam);
        if (header->hwndFrom == list && header->code == LVN_ITEMCHANGED) {
            OnSelection();
        }
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case historyUndoId: Choose(Choice::Undo); break;
        case historyRecoverId: Choose(Choice::Recover); break;
        case IDCANCEL: done = true; break;
        default: break;
        }
        return 0;
    case WM_CLOSE: done = true; return 0;
    case WM_DESTROY: window = nullptr; return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
