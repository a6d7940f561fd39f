#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/GdiObject.h"
#include "bulkrename/BatchHistory.h"

// The person's batches from the journal folder, newest first: when each began, its state (done,
// undone, cut short, recovered, running), what it renamed and where, and its journal; Undo for a
// done batch with something to undo, Recover for one cut short. Modal over the rename window,
// which does what was chosen.
class HistoryWindow {
public:
    enum class Choice { None, Undo, Recover };

    explicit HistoryWindow(HWND owner);
    ~HistoryWindow();

    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    // Shows the history until it is closed; returns what the person chose, and for which journal.
    Choice Run(std::wstring& journal);

private:
    struct Entry {
        BatchRecord batch;
        BatchSummary summary;
    };

    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Failed(const char* what);
    void Create();
    // On the reader thread: the batches of the journal folder and what each renamed.
    void Read();
    void Fill();
    void Layout();
    void OnSelection();
    const Entry* Selected() const;
    void Choose(Choice chosen);

    HWND owner;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND undoButton = nullptr;
    HWND recoverButton = nullptr;
    HWND closeButton = nullptr;
    GdiObject<HFONT> font;
    UINT dpi = 96;
    // Written by the reader until it ends, taken over by the window after.
    std::wstring folder;
    std::vector<Entry> read;
    std::vector<Entry> entries;
    std::thread reader;
    std::atomic<bool> stopReading{false};
    Choice choice = Choice::None;
    std::wstring chosenJournal;
    bool done = false;
};
