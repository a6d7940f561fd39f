#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/UniqueHandle.h"

// Drives the real windows of another process as a person would, for tests and for DriveWindow.exe:
// finds a process's top-level window, reads its controls' text and state, reads every cell of a
// list view (also a virtual one, LVS_OWNERDATA), presses buttons and keys. Everything is sent as
// window messages, so the program under test runs its own code for each of them. The driving
// program must have the architecture of the driven one (a list view's structures are read and
// written in the other process's memory, in the driver's own layout); ListViewReader refuses
// another.

// The top-level window of process `processId` (0: of any process) whose class is `className`,
// visible, the topmost such in the Z order; with no class named, one owned by no other window (so
// never a message box or a dialog it owns). nullptr when there is none.
HWND FindTopWindow(DWORD processId, const std::wstring& className = L"");

// As FindTopWindow, waiting (WaitUntil) up to `timeout` for it to appear.
HWND WaitForTopWindow(DWORD processId, const std::wstring& className, std::chrono::milliseconds timeout);

// The id of the process that made `window`.
DWORD WindowProcessId(HWND window);

// The class name of `window`.
std::wstring WindowClassName(HWND window);

// The text of a window (WM_GETTEXT, which Windows and Wine carry across processes for every
// window), and of the child control `id` of `window` (empty when there is no such control).
std::wstring WindowText(HWND window);
std::wstring ControlText(HWND window, int id);

// Whether child control `id` of `window` exists, is enabled, is visible (itself and its parents).
bool ControlExists(HWND window, int id);
bool ControlEnabled(HWND window, int id);
bool ControlVisible(HWND window, int id);

// Presses button `id` of `window` as a click would: BM_CLICK, posted, so that the call returns at
// once even when the button opens a modal window (a message box) and never on a disabled or hidden
// button (false then, and when there is no such button), since a person could not press it either.
bool ClickButton(HWND window, int id);

// Presses and releases key `virtualKey` (VK_RETURN, VK_ESCAPE, VK_TAB, ...) in `window`'s thread:
// WM_KEYDOWN and WM_KEYUP are posted to the control that has the keyboard focus there (the window
// itself when none has), as the keyboard would post them, so the program's message loop sees them
// (IsDialogMessage turns Return into the default button and Escape into IDCANCEL). False when the
// messages could not be posted.
bool PressKey(HWND window, UINT virtualKey);

// As PressKey, through the system's input (SendInput) after bringing `window` to the foreground:
// what a real keyboard does, so it reaches the program only where that window gets the focus.
bool TypeKey(HWND window, UINT virtualKey);

// Asks `window` to close (WM_CLOSE, posted), as its close box would.
bool RequestClose(HWND window);

// One allocation in another process's memory, freed (VirtualFreeEx) when the owner goes out of
// scope. The process handle must outlive the owner.
class RemoteMemory {
public:
    RemoteMemory() = default;
    RemoteMemory(HANDLE process, std::size_t size);
    ~RemoteMemory() { Reset(); }

    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    RemoteMemory(RemoteMemory&& other) noexcept;
    RemoteMemory& operator=(RemoteMemory&& other) noexcept;

    bool IsValid() const { return address != nullptr; }
    void* Address() const { return address; }
    std::size_t Size() const { return size; }
    // Copies `length` bytes at `offset` of the allocation from or to this process.
    bool Write(std::size_t offset, const void* data, std::size_t length) const;
    bool Read(std::size_t offset, void* data, std::size_t length) const;
    void Reset();

private:
    HANDLE process = nullptr;
    void* address = nullptr;
    std::size_t size = 0;
};

// Reads a list view (report mode, virtual or not) of another process (or of this one): its row and
// column counts, its column headings and every cell's text. One buffer in the other process (an
// LVITEMW and room for the longest text) serves every cell, so reading 10,000 rows costs three
// calls a cell.
class ListViewReader {
public:
    explicit ListViewReader(HWND listView);

    // Whether the list view was found and its process opened with a buffer in it; when not,
    // Problem() says why.
    bool IsValid() const { return buffer.IsValid(); }
    const std::wstring& Problem() const { return problem; }

    int RowCount() const;
    int ColumnCount() const;
    std::vector<std::wstring> Headings() const;
    std::wstring Cell(int row, int column) const;
    std::vector<std::wstring> Row(int row) const;
    std::vector<std::vector<std::wstring>> Rows() const;

    // The longest text a cell may have (in UTF-16 units); a longer one is cut to it.
    static constexpr std::size_t textCapacity = 32768;

private:
    HWND listView = nullptr;
    std::wstring problem;
    UniqueHandle process;
    // After `process`: freed before the handle is closed.
    RemoteMemory buffer;
};

// The list view `id` of `window`, read: a ListViewReader of GetDlgItem(window, id).
ListViewReader ReadListView(HWND window, int id);
