// Choosing the menu's item opens the rename window on the selection: the real library, created
// and invoked in this process as Explorer does it, and the real window program, read from here.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/ComPointer.h"
#include "shellext/MenuIdentity.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestProcess.h"
#include "support/WindowDriver.h"
#include "tests/shellext/MenuHostTest.h"

namespace {

// Files and folders to make (a trailing backslash makes a folder) and the selection, in the
// order the person selected them.
struct Selection {
    std::string name;
    std::vector<std::wstring> make;
    std::vector<std::wstring> selected;
};

const std::vector<Selection> selections = {
    {"one file", {L"photo 1.jpg"}, {L"photo 1.jpg"}},
    {"files and folders mixed",
     {L"b.txt", L"Zeta\\", L"Zeta\\inside.txt", L"a.txt", L"Alpha folder\\"},
     {L"Zeta", L"b.txt", L"Alpha folder", L"a.txt"}},
    {"names that are not ASCII, with blanks and commas",
     {L"\u00dcn\u00efc\u00f8d\u00e9.txt", L"\u4e2d\u6587\u6587\u4ef6.txt", L"smile \U0001F600.png",
      L"blanks and, commas,too.txt", L"Ordner \u00c4\\"},
     {L"smile \U0001F600.png", L"\u00dcn\u00efc\u00f8d\u00e9.txt", L"Ordner \u00c4", L"blanks and, commas,too.txt",
      L"\u4e2d\u6587\u6587\u4ef6.txt"}},
};

struct Command {
    std::string name;
    MenuCommand command;
};

const std::vector<Command> commands = {
    {"by its verb in UTF-16", {InvokeBy::UnicodeVerb, renameMenuVerb, 0, 0}},
    {"by its verb in ANSI", {InvokeBy::AnsiVerb, renameMenuVerb, 0, 0}},
    {"by its offset", {InvokeBy::Offset, L"", 0, 0}},
};

class RenameWindowStartTest : public MenuHostTest {};

TEST_F(RenameWindowStartTest, TheWindowShowsExactlyTheSelectionInItsOrder)
{
    for (const Selection& selection : selections) {
        for (const Command& command : commands) {
            SCOPED_TRACE(selection.name + ", " + command.name);
            RemoveTree(folder);
            CreateFolder(folder);
            for (const std::wstring& path : selection.make) {
                Make(path);
            }
            std::vector<std::wstring> paths;
            for (const std::wstring& path : selection.selected) {
                paths.push_back(At(path));
            }
            ExpectWindowOfSelection(paths, command.command);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_F(RenameWindowStartTest, AFileListAnotherHostLaidOutInUtf16OrInAnsi)
{
    const std::vector<std::wstring> paths = {Make(L"b.txt"), Make(L"a file.txt"), Make(L"C folder\\")};
    std::wstring list;
    for (const std::wstring& path : paths) {
        list += path + L'\0';
    }
    list += L'\0';
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "UTF-16" : "ANSI");
        ComPointer<IDataObject> owner;
        ExplorerMenu menu;
        const OneFormatSelection* selection = SelectOwn(menu, CF_HDROP, FileListBlock(list, wide), owner);
        ASSERT_EQ(menu.Initialize(), S_OK);
        ASSERT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
        ExpectWindowAfter(
            [&] {
                ASSERT_EQ(menu.Invoke({InvokeBy::Offset, L"", 0, 0}), S_OK);
                menu.Release();
            },
            paths, RowCheck::Every, 1);
        EXPECT_EQ(selection->References(), 1U);
    }
}

TEST_F(RenameWindowStartTest, TenThousandFiles)
{
    std::vector<std::wstring> paths;
    for (int i = 0; i < 10000; ++i) {
        paths.push_back(Make(L"file " + std::to_wstring(i) + L".txt"));
    }
    // Not in the order of their names: the window keeps the selection's order, it does not sort.
    std::shuffle(paths.begin(), paths.end(), std::mt19937(10000));
    ExpectWindowOfSelection(paths, {InvokeBy::Offset, L"", 0, 0}, RowCheck::Every);
}

TEST_F(RenameWindowStartTest, TheWindowDeletesNoListButTheMenusOwn)
{
    // --delete-list is the menu's option for its qml*.tmp list in the temporary folder: a list the
    // person named stays, read or refused, whatever the command line says.
    const std::wstring photo = Make(L"photo.jpg");
    const std::wstring list = At(L"my list.txt");
    WriteFileBytes(list, ToUtf8(photo + L"\r\n"));
    const std::wstring document = At(L"report.docx");
    WriteFileBytes(document, std::string("PK\x03\x04\0\0binary\0", 14));
    const std::wstring program = ProgramFolder() + L"\\QuillmossRenameW.exe";

    {
        ChildProcess window(program, Quoted(program) + L" --delete-list --list " + Quoted(list), L"", false);
        ASSERT_TRUE(window.Started());
        const HWND shown = WaitForTopWindow(window.ProcessId(), L"QuillmossRenameW", std::chrono::seconds(60));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(RequestClose(shown));
        EXPECT_EQ(window.Wait().exitCode, 0U);
    }
    {
        ChildProcess window(program, Quoted(program) + L" --delete-list --list " + Quoted(document), L"", false);
        ASSERT_TRUE(window.Started());
        MessageBoxAnswerer boxes(IDOK, {}, boxCaption, window.ProcessId());
        EXPECT_EQ(window.Wait().exitCode, 2U);
        EXPECT_EQ(boxes.Stop().size(), 1U);
    }
    EXPECT_TRUE(PathExists(list));
    EXPECT_TRUE(PathExists(document));
    EXPECT_TRUE(PathExists(photo));
}

} // namespace
