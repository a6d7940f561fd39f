#include "support/WindowDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "support/TestProcess.h"

namespace {

struct TopWindowSearch {
    DWORD processId = 0;
    const std::wstring* className = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK OfferTopWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TopWindowSearch*>(context);
    if (search.processId != 0 && WindowProcessId(window) != search.processId) {
        return TRUE;
    }
    // Without a class, the program's main window: never a box or dialog it owns. A class named
    // is that very window, owned or not (the rename window owns its history).
    if (!IsWindowVisible(window) || (search.className->empty() && GetWindow(window, GW_OWNER) != nullptr)) {
        return TRUE;
    }
    if (!search.className->empty() && WindowClassName(window) != *search.className) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

// Whether `process` runs as a 32-bit program on a 64-bit system (WOW64).
bool IsWow64(HANDLE process)
{
    BOOL wow64 = FALSE;
    return IsWow64Process(process, &wow64) && wow64;
}

// Posts a key's press and release to `target`, with the lParam the keyboard gives them. The press
// may close the window (Escape) before the release is posted: then the release has nowhere to go,
// and the key was still pressed.
bool PostKey(HWND target, UINT virtualKey)
{
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const auto down = static_cast<LPARAM>(1 | (scanCode << 16));
    const auto up = static_cast<LPARAM>(static_cast<ULONG_PTR>(down) | 0xC0000000UL);
    return PostMessageW(target, WM_KEYDOWN, virtualKey, down) &&
           (PostMessageW(target, WM_KEYUP, virtualKey, up) || !IsWindow(target));
}

} // namespace

HWND FindTopWindow(DWORD processId, const std::wstring& className)
{
    TopWindowSearch search{processId, &className, nullptr};
    EnumWindows(OfferTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopWindow(DWORD processId, const std::wstring& className, std::chrono::milliseconds timeout)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindTopWindow(processId, className)) != nullptr; }, timeout);
    return found;
}

DWORD WindowProcessId(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::wstring WindowClassName(HWND window)
{
    std::array<wchar_t, 256> name{};
    const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return std::wstring(name.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring WindowText(HWND window)
{
    if (window == nullptr) {
        return {};
    }
    // The text may change between two messages (a summary the window replaces while it is read), so
    // the length WM_GETTEXTLENGTH gave is only a first guess: a copy that fills the buffer may have
    // been cut, and is read again into a larger one. The copy's own length counts.
    std::size_t size = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 256;
    for (;;) {
        std::wstring text(size, L'\0');
        const auto copied =
            SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
        const auto length = static_cast<std::size_t>(copied > 0 ? copied : 0);
        if (length + 1 < size) {
            text.resize(length);
            return text;
        }
        size *= 2;
    }
}

std::wstring ControlText(HWND window, int id)
{
    return WindowText(GetDlgItem(window, id));
}

bool ControlExists(HWND window, int id)
{
    return GetDlgItem(window, id) != nullptr;
}

bool ControlEnabled(HWND window, int id)
{
    const HWND control = GetDlgItem(window, id);
    return control != nullptr && IsWindowEnabled(control);
}

bool ControlVisible(HWND window, int id)
{
    const HWND control = GetDlgItem(window, id);
    return control != nullptr && IsWindowVisible(control);
}

bool ClickButton(HWND window, int id)
{
    const HWND button = GetDlgItem(window, id);
    if (button == nullptr || !IsWindowEnabled(button) || !IsWindowVisible(button)) {
        return false;
    }
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

bool PressKey(HWND window, UINT virtualKey)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    HWND target = window;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) {
        target = info.hwndFocus;
    }
    return PostKey(target, virtualKey);
}

bool TypeKey(HWND window, UINT virtualKey)
{
    SetForegroundWindow(window);
    std::array<INPUT, 2> keys{};
    for (auto& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = static_cast<WORD>(virtualKey);
        key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

bool RequestClose(HWND window)
{
    return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

RemoteMemory::RemoteMemory(HANDLE owner, std::size_t bytes)
    : process(owner),
      address(VirtualAllocEx(owner, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
      size(address != nullptr ? bytes : 0)
{
}

RemoteMemory::RemoteMemory(RemoteMemory&& other) noexcept
    : process(std::exchange(other.process, nullptr)), address(std::exchange(other.address, nullptr)),
      size(std::exchange(other.size, 0))
{
}

RemoteMemory& RemoteMemory::operator=(RemoteMemory&& other) noexcept
{
    if (this != &other) {
        Reset();
        process = std::exchange(other.process, nullptr);
        address = std::exchange(other.address, nullptr);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

bool RemoteMemory::Write(std::size_t offset, const void* data, std::size_t length) const
{
    SIZE_T written = 0;
    return address != nullptr && offset + length <= size &&
           WriteProcessMemory(process, static_cast<char*>(address) + offset, data, length, &written) &&
           written == length;
}

bool RemoteMemory::Read(std::size_t offset, void* data, std::size_t length) const
{
    SIZE_T read = 0;
    return address != nullptr && offset + length <= size &&
           ReadProcessMemory(process, static_cast<const char*>(address) + offset, data, length, &read) &&
           read == length;
}

void RemoteMemory::Reset()
{
    if (address != nullptr) {
        VirtualFreeEx(process, address, 0, MEM_RELEASE);
    }
    process = nullptr;
    address = nullptr;
    size = 0;
}

namespace {

// The buffer's layout in the other process: the structure first, then the text.
constexpr std::size_t textOffset = 256;
static_assert(sizeof(LVITEMW) <= textOffset && sizeof(LVCOLUMNW) <= textOffset);

} // namespace

ListViewReader::ListViewReader(HWND control) : listView(control)
{
    if (listView == nullptr || !IsWindow(listView)) {
        problem = L"no such list view";
        return;
    }
    if (WindowClassName(listView) != WC_LISTVIEWW) {
        problem = L"the control is a " + WindowClassName(listView) + L", not a list view";
        return;
    }
    process.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                              FALSE, WindowProcessId(listView)));
    if (!process.IsValid()) {
        problem = L"the list view's process cannot be opened (error " + std::to_wstring(GetLastError()) + L")";
        return;
    }
    if (IsWow64(process.Get()) != IsWow64(GetCurrentProcess())) {
        problem = L"the list view's process is of another architecture than this program";
        return;
    }
    buffer = RemoteMemory(process.Get(), textOffset + textCapacity * sizeof(wchar_t));
    if (!buffer.IsValid()) {
        problem = L"no memory for a buffer in the list view's process (error " + std::to_wstring(GetLastError()) + L")";
    }
}

int ListViewReader::RowCount() const
{
    return IsValid() ? static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

int ListViewReader::ColumnCount() const
{
    if (!IsValid()) {
        return 0;
    }
    const auto header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::vector<std::wstring> ListViewReader::Headings() const
{
    std::vector<std::wstring> headings;
    const int count = ColumnCount();
    for (int column = 0; column < count; ++column) {
        LVCOLUMNW request{};
        request.mask = LVCF_TEXT;
        request.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.Address()) + textOffset);
        request.cchTextMax = static_cast<int>(textCapacity);
        const wchar_t nothing = L'\0';
        std::wstring heading;
        if (buffer.Write(0, &request, sizeof(request)) && buffer.Write(textOffset, &nothing, sizeof(nothing)) &&
            SendMessageW(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                         reinterpret_cast<LPARAM>(buffer.Address())) != 0) {
            // The control may point pszText at its own copy; read where it points, up to the end.
            LVCOLUMNW answer{};
            buffer.Read(0, &answer, sizeof(answer));
            std::vector<wchar_t> text(textCapacity, L'\0');
            if (answer.pszText == request.pszText && buffer.Read(textOffset, text.data(), text.size() * sizeof(wchar_t))) {
                text.back() = L'\0';
                heading = text.data();
            }
        }
        headings.push_back(heading);
    }
    return headings;
}

std::wstring ListViewReader::Cell(int row, int column) const
{
    if (!IsValid()) {
        return {};
    }
    LVITEMW request{};
    request.mask = LVIF_TEXT;
    request.iItem = row;
    request.iSubItem = column;
    request.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.Address()) + textOffset);
    request.cchTextMax = static_cast<int>(textCapacity);
    if (!buffer.Write(0, &request, sizeof(request))) {
        return {};
    }
    // The length of the text copied into pszText, without its terminating null.
    const auto length = static_cast<std::size_t>(
        SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.Address())));
    if (length == 0) {
        return {};
    }
    std::wstring text(length < textCapacity ? length : textCapacity - 1, L'\0');
    if (!buffer.Read(textOffset, text.data(), text.size() * sizeof(wchar_t))) {
        return {};
    }
    return text;
}

std::vector<std::wstring> ListViewReader::Row(int row) const
{
    std::vector<std::wstring> cells;
    const int columns = ColumnCount();
    // A list view without columns (icon or list mode) still has each item's own text.
    for (int column = 0; column < (columns > 0 ? columns : 1); ++column) {
        cells.push_back(Cell(row, column));
    }
    return cells;
}

std::vector<std::vector<std::wstring>> ListViewReader::Rows() const
{
    std::vector<std::vector<std::wstring>> rows;
    const int count = RowCount();
    const int columns = ColumnCount() > 0 ? ColumnCount() : 1;
    rows.assign(static_cast<std::size_t>(count), std::vector<std::wstring>(static_cast<std::size_t>(columns)));
    // A question sent to another process's thread costs a round trip through the Wine server and
    // that thread's wake-up (some 0.4 ms each, 15 s for 10,000 rows of four cells): the cells are
    // asked for in batches, each question in a slot of its own of one buffer there, sent without
    // waiting for its answer (SendNotifyMessage, which takes pointers for the list view's own
    // messages); a last question sent and waited for comes after all of them (a thread answers sent
    // questions in the order they came), and one read brings back the batch's texts. A text that
    // fills its slot is read again alone, whole.
    constexpr std::size_t slotText = 512;
    constexpr std::size_t slotSize = textOffset + slotText * sizeof(wchar_t);
    constexpr std::size_t batchCells = 1024;
    const std::size_t cells = static_cast<std::size_t>(count) * static_cast<std::size_t>(columns);
    const RemoteMemory batch(process.Get(), slotSize * (cells < batchCells ? cells : batchCells));
    if (!batch.IsValid()) {
        for (int row = 0; row < count; ++row) {
            rows[static_cast<std::size_t>(row)] = Row(row);
        }
        return rows;
    }
    std::vector<char> image(batch.Size());
    for (std::size_t first = 0; first < cells; first += batchCells) {
        const std::size_t size = cells - first < batchCells ? cells - first : batchCells;
        std::fill(image.begin(), image.end(), '\0');
        for (std::size_t slot = 0; slot < size; ++slot) {
            LVITEMW request{};
            request.mask = LVIF_TEXT;
            request.iItem = static_cast<int>((first + slot) / static_cast<std::size_t>(columns));
            request.iSubItem = static_cast<int>((first + slot) % static_cast<std::size_t>(columns));
            request.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(batch.Address()) + slot * slotSize + textOffset);
            request.cchTextMax = static_cast<int>(slotText);
            std::memcpy(image.data() + slot * slotSize, &request, sizeof(request));
        }
        bool sent = batch.Write(0, image.data(), size * slotSize);
        for (std::size_t slot = 0; sent && slot < size; ++slot) {
            const auto row = static_cast<WPARAM>((first + slot) / static_cast<std::size_t>(columns));
            sent = SendNotifyMessageW(listView, LVM_GETITEMTEXTW, row,
                                      reinterpret_cast<LPARAM>(static_cast<char*>(batch.Address()) + slot * slotSize)) != FALSE;
        }
        SendMessageW(listView, WM_NULL, 0, 0);
        const bool read = sent && batch.Read(0, image.data(), size * slotSize);
        for (std::size_t slot = 0; slot < size; ++slot) {
            const int row = static_cast<int>((first + slot) / static_cast<std::size_t>(columns));
            const int column = static_cast<int>((first + slot) % static_cast<std::size_t>(columns));
            std::wstring text;
            if (read) {
                const auto* start = reinterpret_cast<const wchar_t*>(image.data() + slot * slotSize + textOffset);
                std::size_t length = 0;
                while (length < slotText && start[length] != L'\0') {
                    ++length;
                }
                text.assign(start, length);
            }
            if (!read || text.size() >= slotText - 1) {
                text = Cell(row, column);
            }
            rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
        }
    }
    return rows;
}

ListViewReader ReadListView(HWND window, int id)
{
    return ListViewReader(GetDlgItem(window, id));
}
