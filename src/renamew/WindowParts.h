#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <exception>
#include <initializer_list>

// What both windows are made of: sizes for any DPI, the system's own font, controls, and a
// procedure that reaches the object a window belongs to.

// `value`, given for 96 DPI, at `dpi`.
int Scaled(int value, UINT dpi);
// The DPI of the monitor `window` is on (null: the system's).
UINT DpiOf(HWND window);
// The system's font for dialogs, at `dpi`; null when the system names none.
HFONT MessageFont(UINT dpi);
// A visible child control of `parent`.
HWND Control(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, DWORD extendedStyle = 0);

// What a message carries in `lParam`: a pointer to its record (a NMHDR, a RECT, a CREATESTRUCTW).
template <typename Record>
Record* MessageRecord(LPARAM lParam)
{
    return reinterpret_cast<Record*>(lParam); // NOLINT(performance-no-int-to-ptr): the message's own pointer
}

// Registers the window class `name` with the dialogs' background; `icon` may be null.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HICON icon);
// Places `buttons`, each `width` by `height`, in a row at `top` that ends at `right`, the first
// rightmost, `gap` apart.
void PlaceButtonsLeftward(std::initializer_list<HWND> buttons, int right, int top, int width, int height, int gap);

struct ColumnSpec {
    const wchar_t* title;
    // At 96 DPI.
    int width;
};
// Gives the list view `list` its columns, in order.
void AddColumns(HWND list, const ColumnSpec* columns, std::size_t count, UINT dpi);

// The procedure of a window that belongs to an object of `Owner`, handed in at its creation and
// kept in its user data: each message goes to `Owner::Handle`. Nothing it throws may escape into
// the system's dispatch of messages; `Owner::Failed` is told instead.
template <typename Owner>
LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = MessageRecord<const CREATESTRUCTW>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        static_cast<Owner*>(creation->lpCreateParams)->window = window;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the user data holds the pointer put there above
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return owner->Handle(message, wParam, lParam);
    } catch (const std::exception& exception) {
        owner->Failed(exception.what());
    } catch (...) {
        owner->Failed("unknown exception");
    }
    return 0;
}
