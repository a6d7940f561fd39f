#include "renamew/WindowWatcher.h"

#include "bulkrename/RunWatcher.h"

namespace {

// Often enough for a person to see the batch move; rarely enough to cost it nothing.
constexpr unsigned long long progressInterval = 100;

} // namespace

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
    return !Refuses(step) && inner.BeforeStep(step, from, to);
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
    // Observers must not throw into the engine: a progress that cannot be told is skipped.
    try {
        progressBoard.Tell({inner.MovedAside(), inner.Settled(), fileCount, step == Step::MoveAside ? from : to});
    } catch (...) {
        return;
    }
    PostMessageW(window, progressMessage, 0, 0);
}
