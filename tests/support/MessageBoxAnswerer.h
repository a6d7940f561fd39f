#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What a real message box showed.
struct SeenMessageBox {
    std::wstring text;
    bool hasYes = false;
    bool hasNo = false;
    bool hasOk = false;
    bool hasCancel = false;
    bool warningIcon = false;
};

// Watches, on a thread of its own, for message boxes captioned `caption` (a real window under
// Xvfb) of process `processId` (0: of any process), records what each showed, runs `beforeAnswer`
// (a test's chance to change the disk while the question is open), then presses `answer` (IDYES,
// IDNO, IDOK).
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(int answer, std::function<void()> beforeAnswer = {},
                                std::wstring caption = L"Warning!", DWORD processId = 0);
    ~MessageBoxAnswerer();

    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // Stops watching and returns every box seen.
    std::vector<SeenMessageBox> Stop();

private:
    void Watch();

    int answer;
    std::function<void()> beforeAnswer;
    std::wstring caption;
    DWORD processId;
    std::atomic<bool> stopping{false};
    std::mutex seenLock;
    std::vector<SeenMessageBox> seen;
    std::thread watcher;
};

// The message box (a top-level dialog) captioned `caption` of process `processId` (0: of any
// process), nullptr when none shows.
HWND FindMessageBox(const std::wstring& caption = L"Warning!", DWORD processId = 0);

// What message box `box` shows.
SeenMessageBox DescribeMessageBox(HWND box);

// Waits up to `timeout` for one message box captioned "Warning!" of process `processId` (0: of any
// process), presses `answer` (IDYES, IDNO, ...) in it and waits (up to `timeout` again) for it to
// close; returns what it showed, or nothing when no box came.
std::optional<SeenMessageBox> AnswerMessageBox(int answer, std::chrono::milliseconds timeout, DWORD processId = 0);
