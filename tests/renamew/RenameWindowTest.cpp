// QuillmossRenameW.exe as a person uses it: started with a batch, its rows read, its buttons and
// keys pressed and its question answered from this process, and what it leaves on the disk
// compared with what QuillmossRename.exe leaves for the same batch.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bulkrename/RunLock.h"
#include "bulkrename/RunWatcher.h"
#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"
#include "renamew/WindowIds.h"
#include "rename/journal/JournalFolder.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestProcess.h"
#include "support/WindowDriver.h"
#include "tests/bulkrename/JournalProgram.h"
#include "tests/rename/RenameFixture.h"

namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::wstring>>;

std::wstring WindowProgram()
{
    return ProgramFolder() + L"\\QuillmossRenameW.exe";
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// An environment variable set for the programs this test starts while it lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* variableName, const wchar_t* value) : name(variableName)
    {
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name, nullptr); }

    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name;
};

// The system's double-click time, for the programs this test starts while it lives.
class ScopedDoubleClickTime {
public:
    explicit ScopedDoubleClickTime(UINT milliseconds) : before(GetDoubleClickTime())
    {
        EXPECT_TRUE(SetDoubleClickTime(milliseconds));
    }
    ~ScopedDoubleClickTime() { SetDoubleClickTime(before); }

    ScopedDoubleClickTime(const ScopedDoubleClickTime&) = delete;
    ScopedDoubleClickTime& operator=(const ScopedDoubleClickTime&) = delete;

private:
    UINT before;
};

// The window program, started with `arguments` as a person's shell would start it.
class RunningWindow {
public:
    explicit RunningWindow(const std::wstring& arguments)
        : process(WindowProgram(), Quoted(WindowProgram()) + L" " + arguments, L"", false)
    {
        window = WaitForTopWindow(process.ProcessId(), renameWindowClass, 60s);
    }

    HWND Window() const { return window; }
    DWORD ProcessId() const { return process.ProcessId(); }
    std::wstring Summary() const { return ControlText(window, summaryId); }
    std::wstring Status() const { return ControlText(window, statusId); }
    Rows ReadRows() const { return ReadListView(window, rowsId).Rows(); }

    // Waits until the preview (or whatever the window shows) has `rows` rows; its summary.
    std::wstring WaitForPreview(std::size_t rows) const
    {
        std::wstring summary;
        WaitUntil(
            [&] {
                summary = Summary();
                return !StartsWith(summary, L"Reading") && ReadListView(window, rowsId).RowCount() == static_cast<int>(rows);
            },
            120s);
        return summary;
    }

    // Presses button `id` and waits until the window has done what it started: its summary is no
    // longer `before` and History can be pressed again. Answers the question with `answer` when
    // it comes (0: expects none).
    std::wstring PressAndWait(int id, int answer = 0, std::chrono::milliseconds timeout = 180s) const
    {
        const std::wstring before = Summary();
        EXPECT_TRUE(ClickButton(window, id));
        if (answer != 0) {
            EXPECT_TRUE(AnswerMessageBox(answer, 60s, process.ProcessId()).has_value());
        }
        std::wstring summary;
        EXPECT_TRUE(WaitUntil(
            [&] {
                summary = Summary();
                return summary != before && ControlEnabled(window, historyId);
            },
            timeout))
            << "the window still says: " << ToUtf8(Summary());
        return summary;
    }

    // Opens History and waits until it lists the batches.
    HWND OpenHistory() const
    {
        EXPECT_TRUE(ClickButton(window, historyId));
        const HWND history = WaitForTopWindow(process.ProcessId(), historyWindowClass, 60s);
        // The journals are read on a thread of the history's while it says so.
        EXPECT_TRUE(history != nullptr && WaitUntil(
                                              [&] {
                                                  const ListViewReader batches = ReadListView(history, historyRowsId);
                                                  return batches.RowCount() > 0 &&
                                                         !StartsWith(batches.Cell(0, 0), L"Reading");
                                              },
                                              120s));
        return history;
    }

    // Presses `id` in `history` and waits until this window has done what was chosen; its summary.
    std::wstring ChooseInHistory(HWND history, int id) const
    {
        const std::wstring before = Summary();
        EXPECT_TRUE(ClickButton(history, id));
        EXPECT_TRUE(WaitUntil([&] { return Summary() != before && ControlEnabled(window, historyId); }, 180s));
        return Summary();
    }

    // Closes the window as its close box would; its exit code.
    DWORD Close()
    {
        RequestClose(window);
        return process.Wait().exitCode;
    }

    ChildProcess process;

private:
    HWND window = nullptr;
};

// The rows the window must show for the batch `paths`, read from the console program's dry run of
// it.
Rows RowsOfDryRun(const std::string& output, const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> lines;
    std::set<std::wstring> taken;
    std::wstring stop;
    std::size_t from = 0;
    for (std::size_t end = output.find('\n'); end != std::string::npos; from = end + 1, end = output.find('\n', from)) {
        const std::wstring line = FromUtf8(output.substr(from, end - from));
        if (StartsWith(line, L"taken: ")) {
            taken.insert(CaseFolded(line.substr(7)));
        } else if (StartsWith(line, L"open: ")) {
            stop = line.substr(6);
        } else if (!StartsWith(line, L"would ") && !StartsWith(line, L"after No")) {
            lines.push_back(line);
        }
    }
    Rows rows;
    if (!stop.empty()) {
        // The batch stops before anything moves: the dry run names only the file that stops it.
        for (const std::wstring& path : paths) {
            rows.push_back({NameOf(path), L"", FolderOf(path),
                            path == stop ? L"stops the batch: open in another program"
                                         : L"not renamed: another file stops the batch"});
        }
        return rows;
    }
    for (const std::wstring& line : lines) {
        std::wstring path = line;
        std::wstring newName;
        std::wstring what;
        if (StartsWith(line, L"missing: ")) {
            path = line.substr(9);
            what = L"missing: not there, or listed twice";
        } else if (StartsWith(line, L"refused: ")) {
            const std::size_t open = line.find(L" (");
            path = line.substr(9, open - 9);
            what = L"refused: " + line.substr(open + 2, line.size() - open - 3);
        } else {
            const std::size_t arrow = line.find(L" -> ");
            path = line.substr(0, arrow);
            const std::wstring newPath = line.substr(arrow + 4);
            newName = SamePath(FolderOf(newPath), FolderOf(path)) ? NameOf(newPath) : newPath;
            what = taken.count(CaseFolded(newPath)) != 0 ? L"will replace what stands there (you will be asked)"
                                                          : L"will be renamed";
        }
        rows.push_back({NameOf(path), newName, FolderOf(path), what});
    }
    return rows;
}

std::string Show(const Rows& rows)
{
    std::string text;
    for (const std::vector<std::wstring>& row : rows) {
        for (const std::wstring& cell : row) {
            text += ToUtf8(cell) + " | ";
        }
        text += "\n";
    }
    return text;
}

std::size_t TrashCount()
{
    return ListFolder(TrashFilesFolder()).size();
}

// One batch as a person hands it over: files and folders to make (a trailing backslash makes a
// folder), the paths of the batch in order, and a file to hold open meanwhile.
struct Shape {
    std::string name;
    std::vector<std::wstring> make;
    std::vector<std::wstring> batch;
    std::wstring heldOpen;
    // Run as on a memory card: the programs find no recycle bin.
    bool noRecycleBin = false;
};

// Batches drawn the way people make them: names that are other files' new names, names without a
// dot, names that are not ASCII, a folder listed before (or after) what it holds, a file listed
// twice or gone, things outside the batch standing at new names, on a drive with a recycle bin or
// without.
Shape RandomShape(unsigned seed)
{
    std::mt19937 random(seed);
    const auto chance = [&random](double probability) { return std::bernoulli_distribution(probability)(random); };
    static const std::vector<std::wstring> names = {L"A.txt", L"B.txt", L"C", L"photo 10.jpg", L"\u00c4rger.PNG",
                                                    L"notes", L"x.y.z", L"AA.jpg", L"B", L"D.TXT", L"caf\u00e9.txt"};
    static const std::vector<std::wstring> folders = {L"", L"F\u00fcr\\", L"data\\"};
    Shape shape{"random " + std::to_string(seed), {}, {}, {}};
    std::set<std::wstring> used;
    std::vector<std::wstring> files;
    for (const std::wstring& folder : folders) {
        if (!folder.empty()) {
            shape.make.push_back(folder);
        }
        for (const std::wstring& name : names) {
            if (chance(0.45) && used.insert(CaseFolded(folder + name)).second) {
                shape.make.push_back(folder + name);
                files.push_back(folder + name);
            }
        }
    }
    std::shuffle(files.begin(), files.end(), random);
    // Some files stay outside the batch, where they may stand at a new name.
    for (const std::wstring& file : files) {
        if (chance(0.8)) {
            shape.batch.push_back(file);
        }
    }
    if (chance(0.5)) {
        // A folder before its contents, as dir /s lists it.
        shape.batch.insert(shape.batch.begin(), L"data");
    } else if (chance(0.5)) {
        shape.batch.push_back(L"F\u00fcr");
    }
    if (chance(0.4) && !shape.batch.empty()) {
        shape.batch.push_back(shape.batch.front());
    }
    if (chance(0.3)) {
        shape.batch.push_back(L"gone.txt");
    }
    shape.noRecycleBin = chance(0.3);
    return shape;
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes = {
        {"swap of names that are each other's new names", {L"B.txt", L"A.txt"}, {L"B.txt", L"A.txt"}, {}},
        {"no dots, cases and names that are not ASCII",
         {L"README", L"notes.TXT", L"\u00c4rger.png", L"photo 10.jpg"},
         {L"README", L"notes.TXT", L"\u00c4rger.png", L"photo 10.jpg"},
         {}},
        {"missing and listed twice", {L"a.txt", L"b.txt"}, {L"a.txt", L"gone.txt", L"a.txt", L"b.txt"}, {}},
        {"a folder before what it holds", {L"D\\", L"D\\x.txt", L"D\\y.txt"}, {L"D", L"D\\x.txt", L"D\\y.txt"}, {}},
        {"new names taken by files outside the batch", {L"x.txt", L"y.txt", L"A.txt", L"B.txt"}, {L"x.txt", L"y.txt"}, {}},
        {"new names taken on a drive without a recycle bin",
         {L"x.txt", L"y.txt", L"A.txt"},
         {L"x.txt", L"y.txt"},
         {},
         true},
        {"a file held open", {L"x.txt", L"y.txt"}, {L"x.txt", L"y.txt"}, L"y.txt"},
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        shapes.push_back(RandomShape(seed));
    }
    return shapes;
}

class RenameWindowTest : public RenameFixture {
protected:
    void Build(const Shape& shape)
    {
        RemoveTree(folder);
        CreateFolder(folder);
        for (const std::wstring& path : shape.make) {
            Make(path);
        }
    }

    // The list file of `relativePaths`, in UTF-8, outside the scratch folder.
    std::wstring ListOf(const std::vector<std::wstring>& relativePaths) const
    {
        const std::wstring list = MakeTemporaryFilePath(L"window-list");
        std::string text;
        for (const std::wstring& path : relativePaths) {
            text += ToUtf8(At(path)) + "\r\n";
        }
        WriteFileBytes(list, text);
        return list;
    }

    // `count` files f0.txt, f1.txt… and a list file naming them in that order (outside the scratch
    // folder).
    std::wstring MakeNumberedFiles(int count, const wchar_t* listName)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += ToUtf8(Make(L"f" + std::to_wstring(i) + L".txt")) + "\n";
        }
        const std::wstring list = MakeTemporaryFilePath(listName);
        WriteFileBytes(list, text);
        return list;
    }

    // Presses Rename in `running`, a window of `count` files whose batch is held (QM_TEST_HOLD_BEFORE)
    // where its status starts with `status`, presses Cancel and checks what each row says against
    // the disk: a renamed file under its new name only, every other file under its old name ("not
    // renamed: you cancelled"), none under a temporary name. How many rows say "renamed".
    std::size_t CancelWhenHeld(const RunningWindow& running, std::size_t count, const std::wstring& status) const
    {
        running.WaitForPreview(count);
        EXPECT_TRUE(ClickButton(running.Window(), IDOK));
        EXPECT_TRUE(WaitUntil([&] { return StartsWith(running.Status(), status); }, 600s)) << ToUtf8(running.Status());
        EXPECT_TRUE(ClickButton(running.Window(), IDCANCEL));
        EXPECT_TRUE(WaitUntil([&] { return StartsWith(running.Summary(), L"Cancelled: "); }, 300s))
            << ToUtf8(running.Summary());
        EXPECT_EQ(TemporaryFileBelow(folder), L"");
        const Rows rows = running.ReadRows();
        EXPECT_EQ(rows.size(), count);
        std::size_t renamed = 0;
        for (const std::vector<std::wstring>& row : rows) {
            if (row[3] == L"renamed") {
                ++renamed;
                EXPECT_EQ(ReadFileBytes(row[2] + L"\\" + row[1]), ToUtf8(row[0]));
                EXPECT_FALSE(PathExists(row[2] + L"\\" + row[0]));
            } else {
                EXPECT_EQ(row[3], L"not renamed: you cancelled");
                EXPECT_EQ(ReadFileBytes(row[2] + L"\\" + row[0]), ToUtf8(row[0]));
            }
        }
        return renamed;
    }

    // The scratch folder without the file `other` the window was started with.
    std::map<std::wstring, std::string> SnapshotWithout(const std::wstring& other) const
    {
        std::map<std::wstring, std::string> entries = Snapshot(folder);
        entries.erase(other);
        return entries;
    }

    UniqueHandle HoldOpen(const std::wstring& relativePath) const
    {
        if (relativePath.empty()) {
            return UniqueHandle();
        }
        return UniqueHandle(
            CreateFileW(At(relativePath).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
};

TEST_F(RenameWindowTest, RowsAreTheConsolesDryRunAndRenameLeavesWhatTheConsoleLeaves)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        std::optional<ScopedNoRecycleBin> noBin;
        if (shape.noRecycleBin) {
            noBin.emplace();
        }
        Build(shape);
        const std::wstring list = ListOf(shape.batch);
        UniqueHandle held = HoldOpen(shape.heldOpen);
        const std::map<std::wstring, std::string> before = Snapshot(folder);
        const ProcessRun dryRun = Front(L"--dry-run --list " + Quoted(list), folder);
        std::vector<std::wstring> paths;
        for (const std::wstring& path : shape.batch) {
            paths.push_back(At(path));
        }
        const Rows expected = RowsOfDryRun(dryRun.standardOutput, paths);
        const bool asks = dryRun.standardOutput.find("taken: ") != std::string::npos;

        ClearTrash();
        DWORD windowExit = 0;
        {
            RunningWindow running(L"--list " + Quoted(list));
            ASSERT_NE(running.Window(), nullptr);
            running.WaitForPreview(shape.batch.size());
            const Rows rows = running.ReadRows();
            EXPECT_EQ(rows, expected) << "window:\n" << Show(rows) << "console:\n" << dryRun.standardOutput;
            // Nothing moves before Rename.
            EXPECT_EQ(Snapshot(folder), before);
            running.PressAndWait(IDOK, asks ? IDYES : 0);
            windowExit = running.Close();
        }
        held.Reset();
        const std::map<std::wstring, std::string> byWindow = Snapshot(folder);
        const std::size_t windowTrash = TrashCount();
        if (shape.noRecycleBin) {
            // Without a bin to take it, nothing the folder held may be gone: every content is still there.
            const auto contents = [](const std::map<std::wstring, std::string>& snapshot) {
                std::multiset<std::string> kept;
                for (const auto& [path, content] : snapshot) {
                    kept.insert(content);
                }
                return kept;
            };
            EXPECT_EQ(contents(byWindow), contents(before));
        }

        Build(shape);
        held = HoldOpen(shape.heldOpen);
        ClearTrash();
        ProcessRun console;
        {
            MessageBoxAnswerer yes(IDYES);
            console = Front(L"--list " + Quoted(list), folder);
        }
        held.Reset();
        EXPECT_EQ(byWindow, Snapshot(folder)) << "window:\n" << Describe(byWindow) << "console:\n"
                                              << Describe(Snapshot(folder)) << console.standardError;
        EXPECT_EQ(windowExit, console.exitCode);
        EXPECT_EQ(windowTrash, TrashCount());
        DeleteFileW(list.c_str());
    }
}

TEST_F(RenameWindowTest, CloseOrEscBeforeRenameMovesNothing)
{
    Make(L"B.txt");
    Make(L"A.txt");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    for (const bool byKey : {false, true}) {
        RunningWindow running(Quoted(At(L"B.txt")) + L" " + Quoted(At(L"A.txt")));
        running.WaitForPreview(2);
        if (byKey) {
            EXPECT_TRUE(PressKey(running.Window(), VK_ESCAPE));
            EXPECT_EQ(running.process.Wait().exitCode, 0U);
        } else {
            EXPECT_TRUE(ClickButton(running.Window(), IDCANCEL));
            EXPECT_EQ(running.process.Wait().exitCode, 0U);
        }
        EXPECT_EQ(Snapshot(folder), before);
    }
    // Closed while the files are read (the dry run held there until the window is closed, as a
    // list of a million lines would hold it for a minute): the process ends without waiting.
    const ScopedVariable hold(L"QM_TEST_HOLD_BEFORE", L"preview");
    RunningWindow running(Quoted(At(L"B.txt")) + L" " + Quoted(At(L"A.txt")));
    ASSERT_NE(running.Window(), nullptr);
    EXPECT_EQ(running.Summary(), L"Reading the files\u2026");
    EXPECT_TRUE(ClickButton(running.Window(), IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return !running.process.Running(); }, 120s));
    EXPECT_EQ(running.process.Wait().exitCode, 0U);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(RenameWindowTest, EnterRenamesAndUndoPutsEveryFileBack)
{
    Make(L"B.txt");
    Make(L"A.txt");
    Make(L"D\\x.txt");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    RunningWindow running(Quoted(At(L"B.txt")) + L" " + Quoted(At(L"A.txt")) + L" " + Quoted(At(L"D")) + L" " +
                          Quoted(At(L"D\\x.txt")));
    running.WaitForPreview(4);
    // Enter twice, as someone who sees nothing happen at once would press it: the batch is renamed
    // once, and not undone by the second Enter.
    EXPECT_TRUE(PressKey(running.Window(), VK_RETURN));
    EXPECT_TRUE(PressKey(running.Window(), VK_RETURN));
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(running.Summary(), L"Done"); }, 120s)) << ToUtf8(running.Summary());
    EXPECT_TRUE(PressKey(running.Window(), VK_RETURN));
    Sleep(2000);
    EXPECT_TRUE(StartsWith(running.Summary(), L"Done: 4 files renamed.")) << ToUtf8(running.Summary());
    EXPECT_NE(Snapshot(folder), before);
    EXPECT_TRUE(PathExists(At(L"C\\D.txt")));
    const Rows rows = running.ReadRows();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"B.txt", L"A.txt", folder, L"renamed"}));
    EXPECT_EQ(rows[3], (std::vector<std::wstring>{L"x.txt", At(L"C\\D.txt"), At(L"D"), L"renamed"}));
    EXPECT_TRUE(ControlEnabled(running.Window(), undoId));
    EXPECT_FALSE(ControlEnabled(running.Window(), IDOK));

    const std::wstring undone = running.PressAndWait(undoId);
    EXPECT_TRUE(StartsWith(undone, L"Done: 4 files back under their old names.")) << ToUtf8(undone);
    EXPECT_EQ(running.ReadRows()[0], (std::vector<std::wstring>{L"A.txt", L"B.txt", folder, L"back under its old name"}));
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_FALSE(ControlEnabled(running.Window(), undoId));
    EXPECT_EQ(running.Close(), 0U);
}

TEST_F(RenameWindowTest, ADiskThatChangedIsPreviewedAgainBeforeAnythingMoves)
{
    Make(L"x.txt");
    Make(L"y.txt");
    // The window gives the person the system's double-click time to read a changed preview: at its
    // longest here, so that the second click below lands within it however busy the machine is.
    const ScopedDoubleClickTime longest(5000);
    RunningWindow running(Quoted(At(L"x.txt")) + L" " + Quoted(At(L"y.txt")));
    running.WaitForPreview(2);
    // Something takes a new name after the preview was shown.
    Make(L"B.txt", "someone else's");
    const std::map<std::wstring, std::string> changed = Snapshot(folder);
    // Rename pressed twice, as a slow double click: the first finds the change and shows it, the
    // second comes before anyone could read it and moves nothing.
    const std::wstring before = running.Summary();
    EXPECT_TRUE(ClickButton(running.Window(), IDOK));
    ASSERT_TRUE(WaitUntil([&] { return running.Summary() != before; }, 120s));
    Sleep(150);
    EXPECT_TRUE(ClickButton(running.Window(), IDOK));
    // Nor does Enter confirm it once that time is over: a click does.
    Sleep(5000);
    EXPECT_TRUE(PressKey(running.Window(), VK_RETURN));
    Sleep(1500);
    const std::wstring summary = running.Summary();
    EXPECT_TRUE(StartsWith(summary, L"The files changed since the preview")) << ToUtf8(summary);
    EXPECT_EQ(Snapshot(folder), changed);
    EXPECT_EQ(running.ReadRows()[1][3], L"will replace what stands there (you will be asked)");

    // The person answers No to the question: nothing is replaced, every file keeps its name.
    const std::wstring declined = running.PressAndWait(IDOK, IDNO);
    EXPECT_TRUE(StartsWith(declined, L"Nothing was renamed: you answered No")) << ToUtf8(declined);
    EXPECT_EQ(Snapshot(folder), changed);
    EXPECT_EQ(running.Close(), 6U);
}

TEST_F(RenameWindowTest, CancelLeavesEveryFileUnderItsOldNameOrItsNewOne)
{
    const std::wstring list = MakeNumberedFiles(3000, L"cancel-list");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    // Cancelled while the files move to temporary names, and while they take their new names: the
    // batch is held before its 100th step of the phase, so exactly 99 have taken it.
    struct Phase {
        const wchar_t* hold;
        std::wstring status;
        std::size_t renamed;
    };
    for (const Phase& phase : {Phase{L"aside:100", L"Moving to temporary names 99 of 3,000: ", 0},
                               Phase{L"rename:100", L"Renaming 99 of 3,000: ", 99}}) {
        SCOPED_TRACE(ToUtf8(phase.hold));
        const ScopedVariable hold(L"QM_TEST_HOLD_BEFORE", phase.hold);
        RunningWindow running(L"--list " + Quoted(list));
        const std::size_t renamed = CancelWhenHeld(running, 3000, phase.status);
        EXPECT_EQ(renamed, phase.renamed);
        if (phase.renamed > 0) {
            EXPECT_TRUE(StartsWith(running.Summary(), L"Cancelled: " + GroupedNumber(renamed) + L" files renamed"))
                << ToUtf8(running.Summary());
            // What was renamed before the cancel can be undone.
            running.PressAndWait(undoId);
        }
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_EQ(running.Close(), phase.renamed > 0 ? 0U : 6U);
    }
    DeleteFileW(list.c_str());
}

TEST_F(RenameWindowTest, CancelOnARotationLeavesNoFileUnderATemporaryName)
{
    // 300 files already named A, B, C… listed last first: each new name is the old name of a file
    // further down the list. Cancelled before the 100th rename, the 99 renamed files hold the old
    // names of 99 files the cancel refused; those must not stay under temporary names.
    std::vector<std::wstring> names;
    for (std::size_t k = 0; k < 300; ++k) {
        names.push_back(std::wstring(k / 26 + 1, static_cast<wchar_t>(L'A' + k % 26)) + L".txt");
    }
    std::vector<std::wstring> listed(names.rbegin(), names.rend());
    for (const std::wstring& name : names) {
        Make(name);
    }
    const std::wstring list = ListOf(listed);
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    const ScopedVariable hold(L"QM_TEST_HOLD_BEFORE", L"rename:100");
    RunningWindow running(L"--list " + Quoted(list));
    // Every row says where its file is now, and the summary counts them.
    EXPECT_EQ(CancelWhenHeld(running, 300, L"Renaming 99 of 300: "), 0U);
    EXPECT_EQ(running.Summary(), L"Cancelled: nothing was renamed, every file has the name it had. (rename: succeeded 0)");
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(running.Close(), 6U);
    DeleteFileW(list.c_str());
}

TEST_F(RenameWindowTest, LogOffWaitsWhileFilesMoveAndASessionEndingAnywayPutsThemBack)
{
    const std::wstring list = MakeNumberedFiles(300, L"session-list");
    // Another file stands where f0.txt goes: the question comes once every file is aside.
    Make(L"A.txt", "someone else's");
    // The session ends while the question is open, while files move aside and while they take
    // their new names (held before the 100th step of the phase, so exactly 99 have taken it).
    struct Phase {
        const wchar_t* hold;
        std::wstring status;
        std::size_t renamed;
    };
    for (const Phase& phase : {Phase{L"", L"", 0}, Phase{L"aside:100", L"Moving to temporary names 99 of 300: ", 0},
                               Phase{L"rename:100", L"Renaming 99 of 300: ", 99}}) {
        SCOPED_TRACE(ToUtf8(phase.hold));
        if (phase.status.empty()) {
            ASSERT_TRUE(PathExists(At(L"A.txt")));
        } else {
            DeleteFileW(At(L"A.txt").c_str());
        }
        const std::map<std::wstring, std::string> before = Snapshot(folder);
        const ScopedVariable hold(L"QM_TEST_HOLD_BEFORE", phase.hold);
        RunningWindow running(L"--list " + Quoted(list));
        running.WaitForPreview(300);
        // The system asks every window before it logs off: with nothing moving, this one agrees.
        const auto askToEnd = [&] {
            DWORD_PTR answer = 2;
            EXPECT_NE(SendMessageTimeoutW(running.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                          60000, &answer),
                      0);
            return answer;
        };
        EXPECT_EQ(askToEnd(), static_cast<DWORD_PTR>(TRUE));
        ASSERT_TRUE(ClickButton(running.Window(), IDOK));
        if (phase.status.empty()) {
            ASSERT_TRUE(WaitUntil([&] { return FindMessageBox(L"Warning!", running.ProcessId()) != nullptr; }, 600s));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return StartsWith(running.Status(), phase.status); }, 600s))
                << ToUtf8(running.Status());
        }
        // While files move it refuses; the person (or a shutdown) ends the session anyway: the
        // window returns from WM_ENDSESSION only once no file is under a temporary name, and the
        // system then ends the process.
        EXPECT_EQ(askToEnd(), static_cast<DWORD_PTR>(FALSE));
        DWORD_PTR ended = 0;
        EXPECT_NE(SendMessageTimeoutW(running.Window(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 600000,
                                      &ended),
                  0);
        EXPECT_TRUE(running.process.Terminate());
        EXPECT_EQ(TemporaryFileBelow(folder), L"");
        const std::map<std::wstring, std::string> after = Snapshot(folder);
        ASSERT_EQ(after.size(), before.size());
        std::size_t renamed = 0;
        for (const auto& [name, contents] : after) {
            renamed += before.count(name) == 0 || before.at(name) != contents ? 1 : 0;
        }
        EXPECT_EQ(renamed, phase.renamed);
    }
    DeleteFileW(list.c_str());
}

TEST_F(RenameWindowTest, ABatchCutShortShowsInHistoryAndRecoverPutsItBack)
{
    const std::wstring list = MakeNumberedFiles(3000, L"cut-short-list");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    {
        // Held half-way through the renames and killed there, as a crash or a power cut would end it.
        const ScopedVariable hold(L"QM_TEST_HOLD_BEFORE", L"rename:1500");
        RunningWindow running(L"--list " + Quoted(list));
        running.WaitForPreview(3000);
        ASSERT_TRUE(ClickButton(running.Window(), IDOK));
        ASSERT_TRUE(WaitUntil([&] { return StartsWith(running.Status(), L"Renaming 1,499 of 3,000: "); }, 600s))
            << ToUtf8(running.Status());
        EXPECT_TRUE(running.process.Terminate());
    }
    EXPECT_NE(Snapshot(folder), before);

    RunningWindow running(Quoted(Make(L"other.txt")));
    running.WaitForPreview(1);
    const HWND history = running.OpenHistory();
    ASSERT_NE(history, nullptr);
    const std::vector<std::wstring> newest = ReadListView(history, historyRowsId).Row(0);
    ASSERT_EQ(newest.size(), 4U);
    EXPECT_EQ(newest[1], L"cut short");
    EXPECT_FALSE(ControlEnabled(history, historyUndoId));
    const std::wstring summary = running.ChooseInHistory(history, historyRecoverId);
    EXPECT_TRUE(StartsWith(summary, L"Recovery: recovered: ")) << ToUtf8(summary);
    EXPECT_EQ(SnapshotWithout(L"other.txt"), before);
    EXPECT_EQ(running.Close(), 0U);
    DeleteFileW(list.c_str());
}

TEST_F(RenameWindowTest, HistoryUndoesABatchTheConsoleRan)
{
    Make(L"p.txt");
    Make(L"q.txt");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    ASSERT_EQ(Front(Quoted(At(L"p.txt")) + L" " + Quoted(At(L"q.txt")), folder).exitCode, 0U);
    EXPECT_TRUE(PathExists(At(L"B.txt")));

    RunningWindow running(Quoted(Make(L"other.txt")));
    running.WaitForPreview(1);
    const HWND history = running.OpenHistory();
    ASSERT_NE(history, nullptr);
    const std::vector<std::wstring> newest = ReadListView(history, historyRowsId).Row(0);
    ASSERT_EQ(newest.size(), 4U);
    EXPECT_EQ(newest[1], L"done");
    EXPECT_EQ(newest[2], L"2 files in " + folder);
    EXPECT_FALSE(ControlEnabled(history, historyRecoverId));
    // A batch chosen from a list: its undo's dry run is shown first, and Undo confirms it.
    const std::wstring shown = running.ChooseInHistory(history, historyUndoId);
    EXPECT_TRUE(StartsWith(shown, L"This is what the undo would do. 2 files: 2 will be renamed.")) << ToUtf8(shown);
    EXPECT_FALSE(PathExists(At(L"p.txt")));
    EXPECT_FALSE(ControlEnabled(running.Window(), IDOK));
    Sleep(1000);
    const std::wstring summary = running.PressAndWait(undoId);
    EXPECT_TRUE(StartsWith(summary, L"Done: 2 files back under their old names.")) << ToUtf8(summary);
    EXPECT_EQ(SnapshotWithout(L"other.txt"), before);
    EXPECT_EQ(running.Close(), 0U);
}

TEST_F(RenameWindowTest, TenThousandFilesShowProgressAndAllAreRenamed)
{
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        const std::wstring name = L"d" + std::to_wstring(i / 100) + L"\\n" + std::to_wstring(i) + L".txt";
        Make(name);
        text += ToUtf8(At(name)) + "\n";
    }
    const std::wstring list = MakeTemporaryFilePath(L"ten-thousand");
    WriteFileBytes(list, text);
    RunningWindow running(L"--list " + Quoted(list));
    const std::wstring preview = running.WaitForPreview(10000);
    // The letters grow by one a round of 26: the later files' new paths are too long, and they keep
    // their names.
    EXPECT_TRUE(StartsWith(preview, L"10,000 files: ")) << ToUtf8(preview);
    const Rows previewed = running.ReadRows();
    ASSERT_EQ(previewed.size(), 10000U);
    ASSERT_TRUE(ClickButton(running.Window(), IDOK));
    std::set<std::wstring> seen;
    WaitUntil(
        [&] {
            const std::wstring status = running.Status();
            if (status.find(L" of 10,000: ") != std::wstring::npos) {
                seen.insert(status.substr(0, status.find(L": ")));
            }
            return StartsWith(running.Summary(), L"Done");
        },
        600s);
    // The progress moved: more than one count was shown.
    EXPECT_GE(seen.size(), 2U);
    const Rows outcome = running.ReadRows();
    ASSERT_EQ(outcome.size(), 10000U);
    std::size_t renamed = 0;
    for (std::size_t i = 0; i < outcome.size(); ++i) {
        const std::vector<std::wstring>& before = previewed[i];
        const std::vector<std::wstring>& after = outcome[i];
        if (before[3] == L"will be renamed") {
            ++renamed;
            EXPECT_EQ(after[3], L"renamed") << i;
            EXPECT_EQ(after[1], before[1]) << i;
            EXPECT_TRUE(PathExists(before[2] + L"\\" + before[1])) << i;
        } else {
            EXPECT_TRUE(StartsWith(before[3], L"refused: ")) << ToUtf8(before[3]);
            EXPECT_TRUE(StartsWith(after[3], L"kept its name: ")) << ToUtf8(after[3]);
            EXPECT_TRUE(PathExists(before[2] + L"\\" + before[0])) << i;
        }
    }
    EXPECT_GE(renamed, 1000U);
    EXPECT_TRUE(StartsWith(running.Summary(), L"Done, with failures: " + GroupedNumber(renamed) + L" files renamed."))
        << ToUtf8(running.Summary());
    EXPECT_EQ(TemporaryFileBelow(folder), L"");
    EXPECT_EQ(running.Close(), 3U);
    DeleteFileW(list.c_str());
}

TEST_F(RenameWindowTest, ABadCommandLineIsABoxAndExitCodeTwo)
{
    const std::vector<std::wstring> commandLines = {L"--list " + Quoted(At(L"no such list.txt")), L"",
                                                    L"--dry-run " + Quoted(At(L"a.txt")), L"--bogus"};
    Make(L"a.txt");
    for (const std::wstring& arguments : commandLines) {
        SCOPED_TRACE(ToUtf8(arguments));
        ChildProcess process(WindowProgram(), Quoted(WindowProgram()) + L" " + arguments, L"", false);
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(L"Quillmoss Rename", process.ProcessId())) != nullptr; },
                              60s));
        const SeenMessageBox seen = DescribeMessageBox(box);
        EXPECT_TRUE(StartsWith(seen.text, L"Nothing was renamed: ")) << ToUtf8(seen.text);
        EXPECT_EQ(FindTopWindow(process.ProcessId(), renameWindowClass), nullptr);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(process.Wait().exitCode, 2U);
    }
    EXPECT_TRUE(PathExists(At(L"a.txt")));
}

TEST_F(RenameWindowTest, AJournalThatCannotBeWrittenMovesNothing)
{
    Make(L"x.txt");
    Make(L"y.txt");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    const std::wstring arguments = Quoted(At(L"x.txt")) + L" " + Quoted(At(L"y.txt"));
    {
        // No journal can be made: a file stands where the journal folder should be.
        const std::wstring journals = DefaultJournalFolder();
        const std::wstring aside = journals + L".aside";
        RemoveTree(aside);
        ASSERT_TRUE(MoveFileW(journals.c_str(), aside.c_str()));
        WriteFileBytes(journals, "not a folder");
        RunningWindow running(arguments);
        running.WaitForPreview(2);
        const std::wstring summary = running.PressAndWait(IDOK);
        DeleteFileW(journals.c_str());
        EXPECT_TRUE(MoveFileW(aside.c_str(), journals.c_str()));
        EXPECT_TRUE(StartsWith(summary, L"No journal can be written")) << ToUtf8(summary);
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_EQ(running.Close(), 73U);
    }
    {
        // The journal's disk fills up after its first record: no step is taken that it cannot
        // record, every file keeps its name, and the batch counts as cut short.
        SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", L"1");
        RunningWindow running(arguments);
        SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", nullptr);
        running.WaitForPreview(2);
        const std::wstring summary = running.PressAndWait(IDOK);
        EXPECT_NE(summary.find(L"The journal could not be written to its end"), std::wstring::npos) << ToUtf8(summary);
        EXPECT_NE(summary.find(L"counts as cut short"), std::wstring::npos) << ToUtf8(summary);
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_FALSE(ControlEnabled(running.Window(), undoId));
        const HWND history = running.OpenHistory();
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(ReadListView(history, historyRowsId).Cell(0, 1), L"cut short");
        running.ChooseInHistory(history, historyRecoverId);
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_EQ(running.Close(), 0U);
    }
}

TEST_F(RenameWindowTest, AnotherRunOfTheUsersGoingOnMovesNothing)
{
    Make(L"x.txt");
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    RunningWindow running(Quoted(At(L"x.txt")));
    running.WaitForPreview(1);
    {
        RunLock other;
        std::wstring problem;
        ASSERT_EQ(other.Take(DefaultRunLockPath(), problem), RunLock::Outcome::Taken);
        const std::wstring summary = running.PressAndWait(IDOK);
        EXPECT_TRUE(StartsWith(summary, L"Another rename, undo or recovery of yours is running")) << ToUtf8(summary);
        EXPECT_EQ(Snapshot(folder), before);
    }
    EXPECT_EQ(running.Close(), 75U);
}

} // namespace
