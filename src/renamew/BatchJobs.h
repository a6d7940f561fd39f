#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "rename/PathList.h"
#include "renamew/BatchRows.h"
#include "renamew/WindowWatcher.h"

// What the window asks of the engine, run on its worker thread: nothing here touches a window but
// through the messages it posts and the question the engine asks, which the window owns.

// What a job hands back.
struct JobResult {
    enum class Kind {
        // A preview to show; nothing moved.
        Preview,
        // The disk changed since the preview the person saw: this is the new one; nothing moved.
        Changed,
        // The batch ran (or an undo did).
        Ran,
        // Nothing moved, and `problem` says why.
        Refused,
    };
    Kind kind = Kind::Refused;
    std::vector<BatchRow> rows;
    std::wstring summary;
    std::wstring problem;
    int exitCode = 0;
    // Ran: the journal it wrote, and whether a file is away from its old name that an undo can
    // give it back.
    std::wstring journal;
    bool undoable = false;
    // Refused: the undo found nothing of its batch left to give back.
    bool nothingToUndo = false;
};

// How a running batch reaches the window.
struct JobLink {
    HWND window = nullptr;
    UINT progressMessage = 0;
    WindowWatcher::Board* board = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// The rename's dry run of `paths`.
JobResult PreviewRename(const PathList& paths);
// The rename of `paths` with its journal, once the dry run still shows `shown`; else the new dry run.
JobResult RunRename(const PathList& paths, const std::vector<BatchRow>& shown, const JobLink& link);
// The undo of the batch of `journal`: run at once when its dry run shows every file going back
// (unless `confirmFirst`), or equals `shown` (what the person saw and confirmed); else its dry run.
JobResult RunUndo(const std::wstring& journal, const std::vector<BatchRow>& shown, bool confirmFirst,
                  const JobLink& link);
// The recovery of the batch of `journal`, cut short: its lines, one row each.
JobResult RunRecovery(const std::wstring& journal);
