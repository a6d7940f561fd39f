#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "rename/RenameObserver.h"

class RunWatcher;

// Watches a batch run on the window's worker thread: hands every step to the batch's own watcher
// (its journal) first, tells the window a few times a second how far the batch is, and refuses the
// next step that moves a file forward once the person cancelled: the engine then puts back what
// it moved aside and did not rename, so no file is left under a temporary name.
// For tests, QM_TEST_HOLD_BEFORE=aside:N or rename:N holds the first batch of the process that
// reaches its Nth step of that kind there, with exactly the progress so far shown, until the person
// cancels (or closes the window): a test then cancels or ends the program in a known phase,
// however busy the machine is. QM_TEST_HOLD_BEFORE=preview holds the window's first dry run
// (HoldPreview) the same way.
class WindowWatcher : public RenameObserver {
public:
    struct Progress {
        // Files moved to temporary names, and files that took their new names or went back.
        std::size_t movedAside = 0;
        std::size_t settled = 0;
        std::size_t total = 0;
        std::wstring current;
    };

    // Where the window reads the progress, outliving the batch: the window owns it.
    class Board {
    public:
        void Tell(const Progress& progress);
        Progress Latest();

    private:
        std::mutex lock;
        Progress told;
    };

    // `window` gets `message` when there is news on `board`; `cancel` is set by the window.
    // `total`: the files of the batch.
    WindowWatcher(RunWatcher& batchWatcher, HWND window, UINT message, Board& board,
                  const std::atomic<bool>& cancel, std::size_t total);

    // Before the window's dry run of its batch: holds it while QM_TEST_HOLD_BEFORE=preview, until
    // `cancel` is set.
    static void HoldPreview(const std::atomic<bool>& cancel);

    bool BeforeSteps(Step step, const std::vector<StepPaths>& steps) override;
    bool BeforeStep(Step step, const std::wstring& from, const std::wstring& to) override;
    void AfterStep(Step step, const std::wstring& from, const std::wstring& to, bool done) override;

    // Whether a step was refused because the person cancelled.
    bool Cancelled() const { return refused; }
    // Whether a rename was tried and failed.
    bool RenameFailed() const { return renameFailed; }

private:
    bool Refuses(Step step);
    void Tell(const std::wstring& current);
    void HoldUntilCancelled(const std::wstring& current);

    RunWatcher& inner;
    HWND window;
    UINT progressMessage;
    const std::atomic<bool>& cancelRequested;
    bool refused = false;
    bool renameFailed = false;
    std::size_t fileCount;
    unsigned long long lastTold = 0;
    Board& progressBoard;
    // The step QM_TEST_HOLD_BEFORE names, its number (0: none) and how many of its kind were announced.
    Step holdStep = Step::Rename;
    std::size_t holdAt = 0;
    std::size_t announced = 0;
};
