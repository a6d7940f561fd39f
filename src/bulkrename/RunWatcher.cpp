#include "bulkrename/RunWatcher.h"

#include <windows.h>

#include "bulkrename/ConsoleText.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalReplay.h"

namespace {

// A few times a second is enough for a person, and costs the batch nothing.
constexpr unsigned long long progressInterval = 250;

} // namespace

std::wstring GroupedNumber(std::size_t number)
{
    std::wstring digits = std::to_wstring(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, L',');
    }
    return digits;
}

RunWatcher::RunWatcher(RenameObserver* batchJournal, std::size_t batchFiles, bool keepingMoves)
    : journal(batchJournal), fileCount(batchFiles), keepMoves(keepingMoves), progress(StandardErrorIsConsole())
{
}

bool RunWatcher::BeforeSteps(Step step, const std::vector<StepPaths>& steps)
{
    return journal == nullptr || journal->BeforeSteps(step, steps);
}

bool RunWatcher::BeforeStep(Step step, const std::wstring& from, const std::wstring& to)
{
    return journal == nullptr || journal->BeforeStep(step, from, to);
}

void RunWatcher::AfterStep(Step step, const std::wstring& from, const std::wstring& to, bool done)
{
    if (journal != nullptr) {
        journal->AfterStep(step, from, to, done);
    }
    // Never throws into the engine: running out of memory for the record only shortens it.
    if (keepMoves && done && IsMoveRecord(step)) {
        try {
            JournalStep move;
            move.kind = step;
            move.from = from;
            move.to = to;
            move.outcome = JournalStep::Outcome::Done;
            moves.push_back(std::move(move));
        } catch (...) {
            keepMoves = false;
            moves.clear();
        }
    }
    movedBack += step == Step::MoveBack && done ? 1 : 0;
    if (step == Step::MoveAside && done) {
        ++movedAside;
    } else if (step == Step::Rename || step == Step::MoveBack) {
        ++settled;
    } else if (step == Step::Return && done && settled > 0) {
        // Settled again once it is back under its old name.
        --settled;
    } else {
        return;
    }
    ShowProgress(false);
}

void RunWatcher::ShowProgress(bool now)
{
    if (!progress) {
        return;
    }
    const unsigned long long tick = GetTickCount64();
    if (!now && tick - lastShown < progressInterval) {
        return;
    }
    lastShown = tick;
    try {
        ShowProgressLine((settled > 0 ? L"renamed " + GroupedNumber(settled) : L"moved aside " + GroupedNumber(movedAside)) +
                         L" of " + GroupedNumber(fileCount));
    } catch (...) {
        progress = false;
    }
}

void RunWatcher::Finish()
{
    if (progress) {
        ShowProgressLine(L"");
    }
}

std::vector<BatchFile> RunWatcher::Renamed() const
{
    JournalContents contents;
    contents.steps = moves;
    std::vector<BatchFile> renamed;
    for (BatchFile& file : ReplayBatch(contents)) {
        if (file.finalPath != file.oldPath) {
            renamed.push_back(std::move(file));
        }
    }
    return renamed;
}
