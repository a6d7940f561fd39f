#include "rename/OverwriteQuestion.h"

std::int32_t AskToReplaceTakenPaths(FileSystem& files, HWND owner, const std::vector<std::wstring>& takenPaths,
                                    const StepAnnouncer& announcer)
{
    if (takenPaths.empty()) {
        return 0;
    }
    if (!files.AskToReplace(owner, takenPaths)) {
        return -2;
    }
    if (announcer.Observed()) {
        std::vector<RenameObserver::StepPaths> steps;
        steps.reserve(takenPaths.size());
        for (const std::wstring& takenPath : takenPaths) {
            steps.push_back({takenPath, {}});
        }
        if (!announcer.AnnounceRun(RenameObserver::Step::Recycle, steps)) {
            return -1;
        }
    }
    for (const std::wstring& takenPath : takenPaths) {
        if (!announcer.Announce(RenameObserver::Step::Recycle, takenPath, {})) {
            return -1;
        }
        // The shell can report a delete it did not make (the bin gone while the question was open,
        // say): what still stands there was not recycled.
        const bool recycled = files.ShellDelete(owner, takenPath, true) && !files.Exists(takenPath);
        announcer.Report(RenameObserver::Step::Recycle, takenPath, {}, recycled);
        if (!recycled) {
            return -1;
        }
    }
    return 0;
}
