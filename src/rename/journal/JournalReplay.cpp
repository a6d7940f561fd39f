#include "rename/journal/JournalReplay.h"

#include <cstddef>
#include <utility>

#include "rename/PathMap.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalRecord.h"

namespace {

// What the journal knows of one entry while its steps are followed: who it is, and where the
// batch found it.
struct TracedEntry {
    std::string identity;
    std::wstring origin;
};

// The entry at `path`, or inside a folder traced at one of the folders above it, as far as the
// journal knows it. The step's holder is set to the nearest folder above it that a step moved
// (length 0 for none).
TracedEntry Traced(PathMap<TracedEntry>& entries, JournalStep& step)
{
    const std::wstring& path = step.from;
    step.holderLength = 0;
    step.holderIdentity.clear();
    TracedEntry entry{{}, path};
    std::size_t length = 0;
    const TracedEntry* above = entries.Nearest(FolderOf(path), length);
    if (above != nullptr) {
        step.holderLength = length;
        step.holderIdentity = above->identity;
        entry.origin = above->origin.empty() ? std::wstring() : above->origin + path.substr(length);
    }
    const TracedEntry* exact = entries.Find(path);
    return exact != nullptr ? *exact : entry;
}

} // namespace

void TraceEntries(JournalContents& journal)
{
    PathMap<TracedEntry> entries;
    for (JournalStep& step : journal.steps) {
        if (!IsMoveRecord(step.kind)) {
            continue;
        }
        TracedEntry entry = Traced(entries, step);
        if (step.kind == RenameObserver::Step::MoveAside) {
            entry.identity = step.detail;
            step.origin = entry.origin;
        }
        step.identity = entry.identity;
        if (step.outcome == JournalStep::Outcome::Failed || step.to.empty()) {
            continue;
        }
        entries.Erase(step.from);
        entries.Move(step.from, step.to, false, [](TracedEntry&) {});
        entries.At(step.to) = std::move(entry);
    }
}

std::vector<BatchFile> ReplayBatch(const JournalContents& journal)
{
    std::vector<BatchFile> files;
    // Where each file is now: its place in `files`.
    PathMap<std::size_t> byPath;
    for (const JournalStep& step : journal.steps) {
        if (!IsMoveRecord(step.kind) || step.outcome != JournalStep::Outcome::Done) {
            continue;
        }
        const bool aside = step.kind == RenameObserver::Step::MoveAside;
        byPath.Move(step.from, step.to, !aside, [&files, &step](std::size_t i) {
            files[i].finalPath = Rebased(files[i].finalPath, step.from, step.to);
        });
        if (aside) {
            files.push_back({step.from, step.to, step.detail});
            byPath.At(step.to) = files.size() - 1;
        }
    }
    return files;
}
