// The window driver (WindowDriver.h, DriveWindow.exe) against a real window of another process
// (ListWindowFixture.exe) under Wine and Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/MessageBoxAnswerer.h"
#include "support/TestProcess.h"
#include "support/WindowDriver.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int summaryId = 1001;
constexpr int listId = 1002;
constexpr int undoId = 1005;
constexpr int askId = 1006;
const std::wstring fixtureClass = L"QuillmossListFixture";

std::wstring Fixture()
{
    return ProgramFolder() + L"\\ListWindowFixture.exe";
}

// A running fixture and its window.
class FixtureWindow {
public:
    explicit FixtureWindow(const std::wstring& arguments)
        : child(Fixture(), Quoted(Fixture()) + L" " + arguments, L"", false)
    {
        if (child.Started()) {
            window = WaitForTopWindow(child.ProcessId(), fixtureClass, seconds(30));
        }
    }

    ChildProcess child;
    HWND window = nullptr;
};

std::wstring WaitForText(HWND window, int id, const std::wstring& expected)
{
    std::wstring text;
    WaitUntil([&] { return (text = ControlText(window, id)) == expected; }, seconds(10));
    return text;
}

std::string DriveWindow(const std::wstring& arguments, DWORD* exitCode = nullptr)
{
    const std::wstring program = ProgramFolder() + L"\\DriveWindow.exe";
    const ProcessRun run = RunProcess(program, Quoted(program) + L" " + arguments);
    if (exitCode != nullptr) {
        *exitCode = run.exitCode;
    }
    return run.exitCode == 0 ? run.standardOutput : run.standardOutput + run.standardError;
}

TEST(WindowDriverTest, FindsTheWindowOfTheProcessAndReadsItsControls)
{
    FixtureWindow fixture(L"\"a.txt|A.txt|C:\\Temp|renamed\"");
    ASSERT_NE(fixture.window, nullptr);
    EXPECT_EQ(WindowProcessId(fixture.window), fixture.child.ProcessId());
    EXPECT_EQ(WindowClassName(fixture.window), fixtureClass);
    EXPECT_EQ(WindowText(fixture.window), L"Quillmoss List Fixture");
    EXPECT_EQ(FindTopWindow(fixture.child.ProcessId()), fixture.window);
    EXPECT_EQ(FindTopWindow(0, fixtureClass), fixture.window);
    EXPECT_EQ(FindTopWindow(fixture.child.ProcessId(), L"NoSuchClass"), nullptr);
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"1 rows"), L"1 rows");
    EXPECT_EQ(ControlText(fixture.window, IDOK), L"&Rename");
    EXPECT_TRUE(ControlEnabled(fixture.window, IDOK));
    EXPECT_TRUE(ControlVisible(fixture.window, IDOK));
    EXPECT_FALSE(ControlEnabled(fixture.window, undoId));
    EXPECT_TRUE(ControlVisible(fixture.window, undoId));
    EXPECT_FALSE(ControlExists(fixture.window, 4242));
    EXPECT_EQ(ControlText(fixture.window, 4242), L"");
}

TEST(WindowDriverTest, ReadsEveryCellOfAVirtualListViewInAnotherProcess)
{
    // Both ways a program answers the list view: its own text, or a copy into the list's buffer.
    for (const std::wstring mode : {L"", L"--copy-text "}) {
        SCOPED_TRACE(mode.empty() ? "own text" : "copied text");
        FixtureWindow fixture(mode + L"\"\u00E4 \u65E5\u672C.txt|B.txt|C:\\\u00DCber|renamed\" \"x||z\" --rows 2");
        ASSERT_NE(fixture.window, nullptr);
        ASSERT_EQ(WaitForText(fixture.window, summaryId, L"4 rows"), L"4 rows");
        const ListViewReader list = ReadListView(fixture.window, listId);
        ASSERT_TRUE(list.IsValid()) << std::string(list.Problem().begin(), list.Problem().end());
        EXPECT_EQ(list.RowCount(), 4);
        EXPECT_EQ(list.ColumnCount(), 4);
        EXPECT_EQ(list.Headings(), (std::vector<std::wstring>{L"Name", L"New name", L"Folder", L"What happens"}));
        const std::vector<std::vector<std::wstring>> expected{
            {L"\u00E4 \u65E5\u672C.txt", L"B.txt", L"C:\\\u00DCber", L"renamed"},
            {L"x", L"", L"z", L""},
            {L"photo 1.jpg", L"\u00C4rger 1.jpg", L"C:\\Fotos\\\u65E5\u672C", L"renamed"},
            {L"photo 2.jpg", L"\u00C4rger 2.jpg", L"C:\\Fotos\\\u65E5\u672C", L"renamed"}};
        EXPECT_EQ(list.Rows(), expected);
        EXPECT_EQ(list.Cell(2, 1), L"\u00C4rger 1.jpg");
    }
}

TEST(WindowDriverTest, ReadsTenThousandRowsQuickly)
{
    FixtureWindow fixture(L"--rows 10000");
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_EQ(WaitForText(fixture.window, summaryId, L"10000 rows"), L"10000 rows");
    const ListViewReader list = ReadListView(fixture.window, listId);
    ASSERT_TRUE(list.IsValid());
    const auto started = std::chrono::steady_clock::now();
    const auto rows = list.Rows();
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(rows.size(), 10000U);
    EXPECT_EQ(rows[9999], (std::vector<std::wstring>{L"photo 10000.jpg", L"\u00C4rger 10000.jpg",
                                                     L"C:\\Fotos\\\u65E5\u672C", L"renamed"}));
    std::cout << "10,000 rows of 4 cells read in " << took.count() << " ms\n";
    EXPECT_LT(took, seconds(60));
}

TEST(WindowDriverTest, RefusesWhatIsNoListView)
{
    FixtureWindow fixture(L"");
    ASSERT_NE(fixture.window, nullptr);
    EXPECT_FALSE(ReadListView(fixture.window, summaryId).IsValid());
    EXPECT_FALSE(ReadListView(fixture.window, 4242).IsValid());
    EXPECT_EQ(ReadListView(fixture.window, 4242).RowCount(), 0);
}

TEST(WindowDriverTest, PressesAButtonButNotADisabledOne)
{
    FixtureWindow fixture(L"");
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_EQ(WaitForText(fixture.window, summaryId, L"0 rows"), L"0 rows");
    EXPECT_TRUE(ClickButton(fixture.window, IDOK));
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"Pressed 1"), L"Pressed 1");
    EXPECT_TRUE(ClickButton(fixture.window, IDOK));
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"Pressed 2"), L"Pressed 2");
    EXPECT_FALSE(ClickButton(fixture.window, undoId));
    EXPECT_FALSE(ClickButton(fixture.window, 4242));
    // Even sent straight to it, a disabled button does nothing.
    PostMessageW(GetDlgItem(fixture.window, undoId), BM_CLICK, 0, 0);
    EXPECT_TRUE(ClickButton(fixture.window, IDOK));
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"Pressed 3"), L"Pressed 3");
    EXPECT_TRUE(ClickButton(fixture.window, IDCANCEL));
    const ProcessRun run = fixture.child.Wait();
    EXPECT_EQ(run.exitCode, 3U);
}

TEST(WindowDriverTest, ReturnPressesTheDefaultButtonAndEscapeCancels)
{
    FixtureWindow fixture(L"--rows 3");
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_EQ(WaitForText(fixture.window, summaryId, L"3 rows"), L"3 rows");
    EXPECT_TRUE(PressKey(fixture.window, VK_RETURN));
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"Pressed 1"), L"Pressed 1");
    EXPECT_TRUE(PressKey(fixture.window, VK_ESCAPE));
    EXPECT_EQ(fixture.child.Wait().exitCode, 3U);
}

TEST(WindowDriverTest, TypedKeysReachTheWindowThroughTheSystemsInput)
{
    FixtureWindow fixture(L"--rows 3");
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_EQ(WaitForText(fixture.window, summaryId, L"3 rows"), L"3 rows");
    EXPECT_TRUE(TypeKey(fixture.window, VK_RETURN));
    EXPECT_EQ(WaitForText(fixture.window, summaryId, L"Pressed 1"), L"Pressed 1");
    EXPECT_TRUE(TypeKey(fixture.window, VK_ESCAPE));
    EXPECT_EQ(fixture.child.Wait().exitCode, 3U);
}

TEST(WindowDriverTest, ClosingTheWindowEndsTheProgram)
{
    FixtureWindow fixture(L"");
    ASSERT_NE(fixture.window, nullptr);
    EXPECT_TRUE(RequestClose(fixture.window));
    EXPECT_EQ(fixture.child.Wait().exitCode, 4U);
}

TEST(WindowDriverTest, AnswersTheMessageBoxTheButtonOpens)
{
    FixtureWindow fixture(L"");
    ASSERT_NE(fixture.window, nullptr);
    for (const int answer : {IDYES, IDNO}) {
        ASSERT_TRUE(ClickButton(fixture.window, askId));
        // The box belongs to the fixture, not to this process.
        EXPECT_FALSE(AnswerMessageBox(answer, milliseconds(300), GetCurrentProcessId()).has_value());
        const auto shown = AnswerMessageBox(answer, seconds(10), fixture.child.ProcessId());
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->text, L"\"\u00E4.txt\" is taken. Send it to the recycle bin?");
        EXPECT_TRUE(shown->hasYes);
        EXPECT_TRUE(shown->hasNo);
        EXPECT_FALSE(shown->hasCancel);
        const std::wstring expected = answer == IDYES ? L"Answered yes" : L"Answered no";
        EXPECT_EQ(WaitForText(fixture.window, summaryId, expected), expected);
    }
}

TEST(WindowDriverTest, TheCommandLineToolDrivesTheWindow)
{
    FixtureWindow fixture(L"--delay 500 --rows 3 \"\u00E4|\u65E5\u672C|c|d\"");
    ASSERT_NE(fixture.window, nullptr);
    const std::wstring pid = std::to_wstring(fixture.child.ProcessId());
    DWORD code = 0;
    const std::string waited = DriveWindow(L"wait-rows " + pid + L" 4 20000", &code);
    EXPECT_EQ(code, 0U) << waited;
    EXPECT_EQ(DriveWindow(L"text " + pid + L" 1001"), "4 rows\n");
    EXPECT_EQ(DriveWindow(L"count QuillmossListFixture"), "4\n");
    EXPECT_EQ(DriveWindow(L"headings " + pid), "Name\tNew name\tFolder\tWhat happens\n");
    EXPECT_EQ(DriveWindow(L"rows " + pid), "\xC3\xA4\t\xE6\x97\xA5\xE6\x9C\xAC\tc\td\n"
                                           "photo 1.jpg\t\xC3\x84rger 1.jpg\tC:\\Fotos\\\xE6\x97\xA5\xE6\x9C\xAC\trenamed\n"
                                           "photo 2.jpg\t\xC3\x84rger 2.jpg\tC:\\Fotos\\\xE6\x97\xA5\xE6\x9C\xAC\trenamed\n"
                                           "photo 3.jpg\t\xC3\x84rger 3.jpg\tC:\\Fotos\\\xE6\x97\xA5\xE6\x9C\xAC\trenamed\n");
    EXPECT_EQ(DriveWindow(L"state " + pid + L" 1005"), "disabled visible\n");
    EXPECT_EQ(DriveWindow(L"click " + pid + L" 1"), "");
    const std::string pressed = DriveWindow(L"wait-text " + pid + L" 1001 Pressed 5000", &code);
    EXPECT_EQ(code, 0U);
    EXPECT_NE(pressed.find("\tPressed 1\n"), std::string::npos) << pressed;
    DriveWindow(L"click " + pid + L" 1005", &code);
    EXPECT_EQ(code, 1U);
    EXPECT_EQ(DriveWindow(L"click " + pid + L" 1006"), "");
    EXPECT_EQ(DriveWindow(L"answer no 10000 " + pid), "\"\xC3\xA4.txt\" is taken. Send it to the recycle bin?\n");
    DriveWindow(L"wait-text " + pid + L" 1001 \"Answered no\" 5000", &code);
    EXPECT_EQ(code, 0U);
    const std::string late = DriveWindow(L"wait-text " + pid + L" 1001 Never 300", &code);
    EXPECT_EQ(code, 1U);
    EXPECT_NE(late.find("still reads \"Answered no\""), std::string::npos) << late;
    DriveWindow(L"answer yes 300", &code);
    EXPECT_EQ(code, 1U);
    DriveWindow(L"bogus " + pid, &code);
    EXPECT_EQ(code, 2U);
    EXPECT_EQ(DriveWindow(L"type " + pid + L" return"), "");
    DriveWindow(L"wait-text " + pid + L" 1001 \"Pressed 2\" 5000", &code);
    EXPECT_EQ(code, 0U);
    EXPECT_EQ(DriveWindow(L"key " + pid + L" escape"), "");
    EXPECT_EQ(fixture.child.Wait().exitCode, 3U);
    DriveWindow(L"wait-gone " + pid + L" 5000", &code);
    EXPECT_EQ(code, 0U);
    DriveWindow(L"window " + pid + L" 300", &code);
    EXPECT_EQ(code, 1U);
}

} // namespace
