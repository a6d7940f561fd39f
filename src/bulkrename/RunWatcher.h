#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rename/RenameObserver.h"
#include "rename/journal/JournalReplay.h"

// Watches a batch for the person who started it: hands every step to the journal first (a step
// the journal cannot record is not taken), shows on a console how far the batch is, and keeps the
// moves, when asked, to tell afterwards where each file went.
class RunWatcher : public RenameObserver {
public:
    // `journal` may be null. `fileCount`: the paths of the batch.
    RunWatcher(RenameObserver* batchJournal, std::size_t batchFiles, bool keepingMoves);

    bool BeforeSteps(Step step, const std::vector<StepPaths>& steps) override;
    bool BeforeStep(Step step, const std::wstring& from, const std::wstring& to) override;
    void AfterStep(Step step, const std::wstring& from, const std::wstring& to, bool done) override;

    // Whether there is anything to watch for: a journal, a console to show progress on, or moves
    // to keep. A batch nobody watches is run without an observer, as it always was.
    bool Watching() const { return journal != nullptr || progress || keepMoves; }
    // Clears the progress line.
    void Finish();
    // The files the batch renamed: where each was and where it ended, in the order they moved.
    std::vector<BatchFile> Renamed() const;
    // How many files the batch moved from their old names and did not move back: renamed, or left
    // under a temporary name.
    std::size_t AwayFromOldNames() const { return movedAside - movedBack; }
    // How far the batch is: files moved to temporary names, and files that took their new names or
    // went back.
    std::size_t MovedAside() const { return movedAside; }
    std::size_t Settled() const { return settled; }

private:
    void ShowProgress(bool now);

    RenameObserver* journal;
    std::size_t fileCount;
    bool keepMoves;
    bool progress;
    std::size_t movedAside = 0;
    std::size_t settled = 0;
    std::size_t movedBack = 0;
    unsigned long long lastShown = 0;
    std::vector<JournalStep> moves;
};

// "1,234"
std::wstring GroupedNumber(std::size_t number);
