#pragma once

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rename/PathList.h"
#include "renamew/BatchJobs.h"
#include "renamew/BatchRows.h"
#include "platform/GdiObject.h"
#include "renamew/WindowWatcher.h"

// The window a person renames in: the batch's preview, Rename with progress and Cancel, the
// outcome of every file, Undo and the history of batches. The engine runs on a worker thread of
// the window's, one job at a time, so the window keeps answering; nothing moves until the person
// presses Rename (or Undo), and then only after the preview was taken again and found unchanged.
class RenameWindow {
public:
    // `notes`: said above the preview, such as a list that named itself.
    RenameWindow(PathList paths, std::wstring notes);
    ~RenameWindow();

    RenameWindow(const RenameWindow&) = delete;
    RenameWindow& operator=(const RenameWindow&) = delete;

    // Shows the window and runs it until it is closed; false when it cannot be made.
    bool Run(int show);
    // How the last rename or undo ended (its status, or why nothing was done); 0 when none ran.
    int ExitCode() const { return exitCode; }

    enum class Stage { Previewing, Preview, Running, Ran, Undoing, Recovering };

private:
    // Whether a job runs in `stage`.
    static bool Working(Stage stage);
    // Whether the job of `stage` may have files away from their names until it ends.
    static bool HoldsFiles(Stage stage);

    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window does when handling a message failed.
    void Failed(const char* what);

    void Create();
    void Layout();
    void ApplyDpi(UINT dpi);
    void Start(Stage next, std::function<JobResult()> job);
    // The undo of the batch of `journal`, run at once (unless `confirmFirst`), or once `shown` is
    // its dry run.
    void StartUndo(const std::wstring& journal, const std::vector<BatchRow>& shown, bool confirmFirst);
    void Finished();
    // The session ends whatever the window answered: the job is cancelled and waited for, so that
    // no file is left under a temporary name when the system ends the process.
    void EndSession();
    void ShowRows(std::vector<BatchRow> rows, std::wstring summary);
    void ShowProgress();
    void Enter(Stage next);
    void OnCommand(int id);
    void OnRowText(NMLVDISPINFOW& request) const;
    void OpenHistory();
    JobLink Link();

    PathList batch;
    std::wstring notes;
    HWND window = nullptr;
    HWND summary = nullptr;
    HWND list = nullptr;
    HWND progress = nullptr;
    HWND status = nullptr;
    HWND renameButton = nullptr;
    HWND closeButton = nullptr;
    HWND undoButton = nullptr;
    HWND historyButton = nullptr;
    GdiObject<HFONT> font;
    UINT dpi = 96;

    Stage stage = Stage::Previewing;
    std::vector<BatchRow> rows;
    // The journal of the batch Undo undoes: the one the window ran, or one History chose whose
    // undo's dry run is shown. Empty: Undo is not offered.
    std::wstring undoJournal;
    // The journal of the undo that runs.
    std::wstring undoing;
    // Whether the window's own batch ran: it is not renamed twice.
    bool batchRan = false;
    // What an undo chosen in History is compared with: nothing, so its dry run is shown unless it
    // shows every file going back.
    const std::vector<BatchRow> noRows;
    // What Enter presses: Rename on a preview, Undo on an undo's dry run; 0: nothing.
    int defaultButton = IDOK;
    // Until then (GetTickCount64) Rename and Undo are not taken: a dry run that changed is shown
    // for the person to read, not for the second click of a double click to confirm.
    unsigned long long pressesFrom = 0;
    int exitCode = 0;

    std::thread worker;
    JobResult jobResult;
    std::atomic<bool> cancel{false};
    // Set by the worker once its job returned, before it tells the window.
    std::atomic<bool> jobDone{true};
    WindowWatcher::Board board;
};
