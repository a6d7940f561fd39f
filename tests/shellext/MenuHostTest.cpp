#include "tests/shellext/MenuHostTest.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>

#include "bulkrename/RunWatcher.h"
#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"
#include "renamew/WindowIds.h"
#include "shellext/MenuIdentity.h"
#include "support/FolderWatch.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestProcess.h"
#include "support/WindowDriver.h"
#include "tests/bulkrename/JournalProgram.h"
#include "tests/shellext/MenuHost.h"

namespace {

using namespace std::chrono_literals;

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool SameText(const std::wstring& first, const std::wstring& second)
{
    return CompareStringOrdinal(first.c_str(), -1, second.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring ImagePath(HANDLE process)
{
    std::array<wchar_t, 2048> path{};
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &length)) {
        return {};
    }
    return std::wstring(path.data(), length);
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The rows to compare when not every one is: the first, the last and a spread between.
std::vector<std::size_t> RowsToRead(std::size_t count, RowCheck check)
{
    std::vector<std::size_t> rows;
    const std::size_t step = check == RowCheck::Every ? 1 : 97;
    for (std::size_t row = 0; row < count; row += step) {
        rows.push_back(row);
    }
    if (count > 0 && rows.back() != count - 1) {
        rows.push_back(count - 1);
    }
    return rows;
}

// The rename window a test opened, closed as its close box would close it at the latest when the
// test ends, so that a failed test leaves no window for the next.
class OpenWindow {
public:
    explicit OpenWindow(HWND shown)
        : window(shown),
          process(shown == nullptr ? nullptr
                                   : OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                                 FALSE, WindowProcessId(shown)))
    {
    }
    ~OpenWindow() { Close(); }

    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    HWND Window() const { return window; }
    HANDLE Process() const { return process.IsValid() ? process.Get() : nullptr; }

    // Closes the window and waits for its program to end; its exit code.
    DWORD Close() const
    {
        DWORD exitCode = notStarted;
        if (!process.IsValid()) {
            return exitCode;
        }
        if (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
            RequestClose(window);
            if (WaitForSingleObject(process.Get(), 60000) == WAIT_TIMEOUT) {
                TerminateProcess(process.Get(), 255);
                WaitForSingleObject(process.Get(), INFINITE);
            }
        }
        GetExitCodeProcess(process.Get(), &exitCode);
        return exitCode;
    }

private:
    HWND window;
    UniqueHandle process;
};

} // namespace

void MenuHostTest::SetUp()
{
    RenameFixture::SetUp();
    // Every window a test opens is closed before it ends: the next test's window is its own.
    ASSERT_EQ(FindTopWindow(0, renameWindowClass), nullptr) << "a rename window is open already";
}

void MenuHostTest::Prepare(ExplorerMenu& menu, const std::vector<std::wstring>& paths)
{
    ASSERT_EQ(menu.Select(paths), S_OK);
    ASSERT_EQ(menu.Create(), S_OK);
    ASSERT_EQ(menu.Initialize(), S_OK);
    ASSERT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
}

OneFormatSelection* MenuHostTest::SelectOwn(ExplorerMenu& menu, CLIPFORMAT format, std::string bytes,
                                            ComPointer<IDataObject>& owner, HRESULT answer)
{
    auto* selection = new OneFormatSelection(format, std::move(bytes), answer);
    *owner.Receive() = selection;
    menu.Select(owner.Get());
    EXPECT_EQ(menu.Create(), S_OK);
    return selection;
}

void MenuHostTest::ExpectWindowOfSelection(const std::vector<std::wstring>& paths, const MenuCommand& command,
                                           RowCheck check)
{
    ExplorerMenu menu;
    Prepare(menu, paths);
    if (HasFatalFailure()) {
        return;
    }
    // The order the handler gets, which the window must keep; the data object lists each item once.
    const std::vector<std::wstring> dropped = menu.DroppedPaths();
    ASSERT_EQ(Sorted(dropped), Sorted(paths));
    ExpectWindowAfter(
        [&] {
            ASSERT_EQ(menu.Invoke(command), S_OK);
            // Explorer lets go of the handler once the menu is gone; the window lives on without it.
            menu.Release();
        },
        dropped, check, 1);
}

void MenuHostTest::ExpectWindowAfter(const std::function<void()>& choose, const std::vector<std::wstring>& order,
                                     RowCheck check, DWORD processes)
{
    const std::map<std::wstring, std::string> before = Snapshot(folder);
    FolderWatch temporary(TemporaryFolder());
    ASSERT_TRUE(temporary.IsValid());
    const DWORD startedBefore = MenuHost::ProcessesStarted();
    // A box, of the library's or of the window's, would hold the choice or the window till it is
    // answered: the watcher answers it, and none may come.
    MessageBoxAnswerer boxes(IDOK, {}, boxCaption);
    choose();
    if (HasFatalFailure()) {
        return;
    }

    const OpenWindow opened(WaitForTopWindow(0, renameWindowClass, 60s));
    const HWND window = opened.Window();
    ASSERT_NE(window, nullptr) << "no rename window showed";
    ASSERT_NE(WindowProcessId(window), GetCurrentProcessId());
    ASSERT_TRUE(opened.Process() != nullptr);
    EXPECT_TRUE(SameText(ImagePath(opened.Process()), ProgramFolder() + L"\\QuillmossRenameW.exe"))
        << ToUtf8(ImagePath(opened.Process()));
    EXPECT_EQ(MenuHost::ProcessesStarted(), startedBefore + processes)
        << "the window's process is not the one this test started";

    std::wstring summary;
    ASSERT_TRUE(WaitUntil(
        [&] {
            summary = ControlText(window, summaryId);
            return !StartsWith(summary, L"Reading") &&
                   ReadListView(window, rowsId).RowCount() == static_cast<int>(order.size());
        },
        order.size() > 1000 ? 600s : 120s))
        << "the window shows " << ReadListView(window, rowsId).RowCount() << " rows and says " << ToUtf8(summary);
    EXPECT_TRUE(StartsWith(summary, GroupedNumber(order.size()) + (order.size() == 1 ? L" file" : L" files")))
        << ToUtf8(summary);
    const ListViewReader rows = ReadListView(window, rowsId);
    for (const std::size_t row : RowsToRead(order.size(), check)) {
        const int at = static_cast<int>(row);
        ASSERT_EQ(rows.Cell(at, 0), NameOf(order[row])) << "row " << row;
        ASSERT_EQ(rows.Cell(at, 2), FolderOf(order[row])) << "row " << row;
    }

    // The list was written into the temporary folder, and the window deleted it once read.
    std::wstring list;
    EXPECT_TRUE(WaitUntil(
        [&] {
            temporary.Poll();
            const auto added = std::find_if(temporary.Added().begin(), temporary.Added().end(), IsListFile);
            list = added == temporary.Added().end() ? L"" : *added;
            return !list.empty() &&
                   std::find(temporary.Removed().begin(), temporary.Removed().end(), list) != temporary.Removed().end();
        },
        60s))
        << "list file: " << ToUtf8(list) << (temporary.Overflowed() ? " (changes were dropped)" : "");
    EXPECT_FALSE(list.empty() || PathExists(TemporaryFolder() + list));

    EXPECT_EQ(opened.Close(), 0U);
    EXPECT_EQ(Snapshot(folder), before);
    for (const SeenMessageBox& box : boxes.Stop()) {
        ADD_FAILURE() << "a box said: " << ToUtf8(box.text);
    }
}

std::wstring MenuHostTest::TemporaryFolder()
{
    std::array<wchar_t, MAX_PATH + 1> path{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    return std::wstring(path.data(), length);
}

std::vector<std::wstring> MenuHostTest::ListFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> lists;
    for (const std::wstring& name : ListFolder(folder)) {
        if (IsListFile(name)) {
            lists.push_back(name);
        }
    }
    return lists;
}

bool MenuHostTest::IsListFile(const std::wstring& name)
{
    return name.size() > 7 && CompareStringOrdinal(name.c_str(), 3, menuListPrefix, 3, TRUE) == CSTR_EQUAL &&
           CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".tmp", 4, TRUE) == CSTR_EQUAL;
}
