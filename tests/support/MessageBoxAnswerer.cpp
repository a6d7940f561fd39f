/*
 * Finds, describes and answers message boxes by caption, either once on the caller's thread
 * (AnswerMessageBox) or again and again on a watcher thread (MessageBoxAnswerer). Both paths find
 * a top-level window of class "#32770" with the caption, optionally of one process, and wait until
 * it is visible. They then read its text, buttons and icon into a SeenMessageBox and post a
 * WM_COMMAND carrying the answer's button id. The watcher keeps its records under seenLock, and
 * Stop joins the thread before copying them out, so the list returned is complete.
 */
#include "support/MessageBoxAnswerer.h"

#include <array>
#include <chrono>

#include "support/TestProcess.h"

namespace {

// The icon control of a message box: 0x0440 in Wine's template, 0x0014 in Windows'.
HWND IconControl(HWND box)
{
    // Wine's id is tried first; on Windows that lookup fails and the second id is used; nullptr
    // when neither exists, which DescribeMessageBox reads as no warning icon.
    HWND icon = GetDlgItem(box, 0x0440);
    return icon != nullptr ? icon : GetDlgItem(box, 0x0014);
}

// A message box is a dialog: a program's own window may bear the same caption.
constexpr wchar_t dialogClass[] = L"#32770";

bool IsDialog(HWND window)
{
    // Sixteen characters hold "#32770" and its terminator; a longer class name is cut short by
    // GetClassNameW and so never compares equal.
    std::array<wchar_t, 16> name{};
    GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return std::wstring(name.data()) == dialogClass;
}

struct MessageBoxSearch {
    const std::wstring* caption = nullptr;
    DWORD processId = 0;
    HWND found = nullptr;
};

BOOL CALLBACK OfferMessageBox(HWND window, LPARAM context)
{
    // context is the address of the MessageBoxSearch that FindMessageBox keeps alive for the whole
    // enumeration.
    auto& search = *reinterpret_cast<MessageBoxSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search.processId) {
        return TRUE;
    }
    // A caption longer than 255 characters is cut short here and then cannot match.
    std::array<wchar_t, 256> caption{};
    GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()));
    if (*search.caption != caption.data() || !IsDialog(window)) {
        return TRUE;
    }
    search.found = window;
    // FALSE ends EnumWindows at the first match, so when several boxes match, the first in
    // enumeration order wins.
    return FALSE;
}

} // namespace

HWND FindMessageBox(const std::wstring& caption, DWORD processId)
{
    // With no process to filter on, FindWindowW matches class and caption in one call.
    if (processId == 0) {
        return FindWindowW(dialogClass, caption.c_str());
    }
    MessageBoxSearch search{&caption, processId, nullptr};
    EnumWindows(OfferMessageBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

SeenMessageBox DescribeMessageBox(HWND box)
{
    SeenMessageBox shown;
    std::array<wchar_t, 1024> text{};
    // Text beyond 1023 characters is cut off in what gets recorded.
    GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(text.size()));
    shown.text = text.data();
    shown.hasYes = GetDlgItem(box, IDYES) != nullptr;
    shown.hasNo = GetDlgItem(box, IDNO) != nullptr;
    shown.hasOk = GetDlgItem(box, IDOK) != nullptr;
    shown.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    const HWND icon = IconControl(box);
    // The icon counts as a warning only when the control holds the very HICON that LoadIconW
    // returns for the shared system warning icon.
    shown.warningIcon = icon != nullptr && reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) ==
                                               LoadIconW(nullptr, IDI_WARNING);
    return shown;
}

std::optional<SeenMessageBox> AnswerMessageBox(int answer, std::chrono::milliseconds timeout, DWORD processId)
{
    HWND box = nullptr;
    // The lambda assigns box as a side effect, so once WaitUntil succeeds, box holds the found
    // window.
    if (!WaitUntil([&] { return (box = FindMessageBox(L"Warning!", processId)) != nullptr; }, timeout)) {
        return std::nullopt;
    }
    // A box just made may not hold its text yet: it shows once its dialog procedure has run.
    WaitUntil([&] { return !IsWindow(box) || IsWindowVisible(box); }, timeout);
    SeenMessageBox shown = DescribeMessageBox(box);
    // Posting rather than sending keeps this thread from blocking on the box's thread; the wParam
    // is the button the box treats as pressed, e.g. IDYES.
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
    // This wait's result is ignored: what the box showed is returned whether or not it closed in
    // time.
    WaitUntil([&] { return !IsWindow(box); }, timeout);
    return shown;
}

// watcher is declared last, so the thread starts only after every other member, stopping and seen
// included, is constructed.
MessageBoxAnswerer::MessageBoxAnswerer(int boxAnswer, std::function<void()> before, std::wstring boxCaption,
                                       DWORD boxProcessId)
    : answer(boxAnswer), beforeAnswer(std::move(before)), caption(std::move(boxCaption)), processId(boxProcessId),
      watcher([this] { Watch(); })
{
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    Stop();
}

std::vector<SeenMessageBox> MessageBoxAnswerer::Stop()
{
    // stopping is atomic; Watch sees it between polls at most 10 ms apart, and it also cuts the
    // 60-second visibility wait short.
    stopping = true;
    if (watcher.joinable()) {
        watcher.join();
    }
    // Once joined, no other thread touches seen; a second Stop, from the destructor, finds the
    // thread not joinable and returns another copy.
    const std::lock_guard<std::mutex> guard(seenLock);
    return seen;
}

void MessageBoxAnswerer::Watch()
{
    while (!stopping) {
        HWND box = FindMessageBox(caption, processId);
        if (box == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // A box just made may not hold its text yet: it shows once its dialog procedure has run.
        WaitUntil([&] { return stopping || !IsWindow(box) || IsWindowVisible(box); }, std::chrono::seconds(60));
        const SeenMessageBox shown = DescribeMessageBox(box);
        {
            const std::lock_guard<std::mutex> guard(seenLock);
            seen.push_back(shown);
        }
        // beforeAnswer runs on the watcher thread while the box is still open and unanswered.
        if (beforeAnswer) {
            beforeAnswer();
        }
        PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
        // One box is one question: wait for it to close before looking for another.
        while (IsWindow(box) && !stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}
