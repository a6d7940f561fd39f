#include "renamew/WindowParts.h"

int Scaled(int value, UINT dpi)
{
    return MulDiv(value, static_cast<int>(dpi), 96);
}

UINT DpiOf(HWND window)
{
    // Windows 10 tells each window's own DPI; before it, every window has the system's.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen == nullptr ? 96 : GetDeviceCaps(screen, LOGPIXELSY);
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

HFONT MessageFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) == FALSE) {
        return nullptr;
    }
    // The metrics are those of the system's DPI.
    const UINT systemDpi = DpiOf(nullptr);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(systemDpi));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND Control(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, DWORD extendedStyle)
{
    // A child window's "menu" is its id.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto childId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    return CreateWindowExW(extendedStyle, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, childId,
                           GetModuleHandleW(nullptr), nullptr);
}

void AddColumns(HWND list, const ColumnSpec* columns, std::size_t count, UINT dpi)
{
    for (std::size_t i = 0; i < count; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(columns[i].title);
        column.cx = Scaled(columns[i].width, dpi);
        column.iSubItem = static_cast<int>(i);
        ListView_InsertColumn(list, static_cast<int>(i), &column);
    }
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HICON icon)
{
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hIcon = icon;
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = name;
    RegisterClassExW(&type);
}

void PlaceButtonsLeftward(std::initializer_list<HWND> buttons, int right, int top, int width, int height, int gap)
{
    for (HWND button : buttons) {
        right -= width;
        MoveWindow(button, right, top, width, height, TRUE);
        right -= gap;
    }
}
