#include "renamew/WindowWatcher.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>

#include "bulkrename/RunWatcher.h"

namespace {

// Often enough for a person to see the batch move; rarely enough to cost it nothing.
constexpr unsigned long long progressInterval = 100;

// QM_TEST_HOLD_BEFORE, empty when unset or longer than any hold it can name.
std::wstring HoldVariable()
{
    std::array<wchar_t, 64> value{};
    const DWORD length = GetEnvironmentVariableW(L"QM_TEST_HOLD_BEFORE", value.data(), static_cast<DWORD>(value.size()));
    return length < value.size() ? std::wstring(value.data(), length) : std::wstring();
}

void WaitUntilCancelled(const std::atomic<bool>& cancel)
{
    while (!cancel.load()) {
        Sleep(10);
    }
}

// QM_TEST_HOLD_BEFORE ("aside:N" or "rename:N", N from 1 to 999,999,999): the step to hold
// before and its number; 0 when unset or not of that form.
std::size_t HoldFromEnvironment(RenameObserver::Step& step)
{
    const std::wstring value = HoldVariable();
    const std::wstring_view text(value);
    const std::size_t colon = text.find(L':');
    const std::wstring_view kind = text.substr(0, colon);
    const std::wstring_view number = colon == std::wstring_view::npos ? std::wstring_view() : text.substr(colon + 1);
    if ((kind != L"aside" && kind != L"rename") || number.empty() || number.size() > 9 ||
        number.find_first_not_of(L"0123456789") != std::wstring_view::npos) {
        return 0;
    }
    std::size_t count = 0;
    for (const wchar_t digit : number) {
        count = count * 10 + static_cast<std::size_t>(digit - L'0');
    }
    step = kind == L"aside" ? RenameObserver::Step::MoveAside : RenameObserver::Step::Rename;
    return count;
}

// The hold is for the first batch of the process that reaches its step: the undo a test runs
// afterwards in the same window is not held.
std::atomic<bool> heldOnce{false};

} // namespace

void WindowWatcher::HoldPreview(const std::atomic<bool>& cancel)
{
    if (HoldVariable() == L"preview") {
        WaitUntilCancelled(cancel);
    }
}

void WindowWatcher::Board::Tell(const Progress& progress)
{
    const std::lock_guard<std::mutex> guard(lock);
    told = progress;
}

WindowWatcher::Progress WindowWatcher::Board::Latest()
{
    const std::lock_guard<std::mutex> guard(lock);
    return told;
}

WindowWatcher::WindowWatcher(RunWatcher& batchWatcher, HWND progressWindow, UINT message, Board& board,
                             const std::atomic<bool>& cancel, std::size_t total)
    : inner(batchWatcher), window(progressWindow), progressMessage(message), cancelRequested(cancel),
      fileCount(total), progressBoard(board)
{
    holdAt = HoldFromEnvironment(holdStep);
}

bool WindowWatcher::Refuses(Step step)
{
    // Steps that put files back are always taken; every other one may be refused.
    if (step == Step::MoveBack || step == Step::Return || !cancelRequested.load()) {
        return false;
    }
    refused = true;
    return true;
}

bool WindowWatcher::BeforeSteps(Step step, const std::vector<StepPaths>& steps)
{
    return !Refuses(step) && inner.BeforeSteps(step, steps);
}

bool WindowWatcher::BeforeStep(Step step, const std::wstring& from, const std::wstring& to)
{
    if (holdAt != 0 && step == holdStep && ++announced == holdAt && !heldOnce.exchange(true)) {
        HoldUntilCancelled(step == Step::MoveAside ? from : to);
    }
    return !Refuses(step) && inner.BeforeStep(step, from, to);
}

void WindowWatcher::HoldUntilCancelled(const std::wstring& current)
{
    Tell(current);
    WaitUntilCancelled(cancelRequested);
}

void WindowWatcher::AfterStep(Step step, const std::wstring& from, const std::wstring& to, bool done)
{
    inner.AfterStep(step, from, to, done);
    renameFailed = renameFailed || (step == Step::Rename && !done);
    if (step != Step::MoveAside && step != Step::Rename && step != Step::MoveBack) {
        return;
    }
    const unsigned long long now = GetTickCount64();
    if (now - lastTold < progressInterval) {
        return;
    }
    lastTold = now;
    Tell(step == Step::MoveAside ? from : to);
}

void WindowWatcher::Tell(const std::wstring& current)
{
    // Observers must not throw into the engine: a progress that cannot be told is skipped.
    try {
        progressBoard.Tell({inner.MovedAside(), inner.Settled(), fileCount, current});
    } catch (...) {
        return;
    }
    PostMessageW(window, progressMessage, 0, 0);
}
