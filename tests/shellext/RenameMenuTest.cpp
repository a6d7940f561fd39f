// The menu the handler fills and the names it answers to, asked as Explorer asks them, of the
// registered library in this process.
#include <windows.h>

#include <string>
#include <vector>

#include "renamew/WindowIds.h"
#include "support/MessageBoxAnswerer.h"
#include "support/WindowDriver.h"
#include "tests/shellext/MenuHost.h"
#include "tests/shellext/MenuHostTest.h"

namespace {

// What the person reads in the menu.
const std::wstring itemText = L"Rename to A, B, C\u2026";
const std::wstring verb = L"QuillmossRename";

constexpr HRESULT oneItem = MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
constexpr HRESULT noItem = MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);

class RenameMenuTest : public MenuHostTest {
protected:
    // The handler with a selection of one file, as Explorer has it before it asks for items.
    void Ready(ExplorerMenu& menu)
    {
        ASSERT_EQ(menu.Select({Make(L"a.txt")}), S_OK);
        ASSERT_EQ(menu.Create(), S_OK);
        ASSERT_EQ(menu.Initialize(), S_OK);
    }
};

TEST_F(RenameMenuTest, QueryContextMenuAddsOneItemAtThePositionAndIdItIsGiven)
{
    struct Case {
        std::string name;
        // The host's own items already in the menu.
        int hostItems;
        UINT position;
        UINT firstId;
        UINT lastId;
        UINT flags;
        // Where the item lands; -1: no item.
        int expectedAt;
    };
    const std::vector<Case> cases = {
        {"an empty menu", 0, 0, 1, 0x7FFF, CMF_NORMAL, 0},
        {"between the host's items", 3, 1, 100, 200, CMF_NORMAL, 1},
        {"after them, with room for one id only", 3, 3, 5000, 5000, CMF_EXPLORE, 3},
        {"at the end, asked by position -1", 2, static_cast<UINT>(-1), 40, 50, CMF_NORMAL | CMF_CANRENAME, 2},
        {"the default verb only (a double click)", 3, 1, 100, 200, CMF_DEFAULTONLY, -1},
        {"no id left", 3, 1, 100, 99, CMF_NORMAL, -1},
    };
    ExplorerMenu menu;
    Ready(menu);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::wstring> hostItems;
        for (int i = 1; i <= test.hostItems; ++i) {
            hostItems.push_back(L"Host " + std::to_wstring(i));
        }
        const HRESULT result = menu.Query(test.position, test.firstId, test.lastId, test.flags, hostItems);
        const bool added = test.expectedAt >= 0;
        EXPECT_EQ(result, added ? oneItem : noItem);
        ASSERT_EQ(menu.ItemCount(), test.hostItems + (added ? 1 : 0));
        // The host's items keep their order around the new one.
        int host = 1;
        for (int at = 0; at < menu.ItemCount(); ++at) {
            if (at == test.expectedAt) {
                EXPECT_EQ(menu.ItemText(static_cast<UINT>(at)), itemText);
                EXPECT_EQ(menu.ItemId(static_cast<UINT>(at)), test.firstId);
            } else {
                EXPECT_EQ(menu.ItemText(static_cast<UINT>(at)), L"Host " + std::to_wstring(host));
                EXPECT_EQ(menu.ItemId(static_cast<UINT>(at)), static_cast<UINT>(host));
                ++host;
            }
        }
    }
}

TEST_F(RenameMenuTest, GetCommandStringGivesTheVerbAndRefusesABufferTooSmall)
{
    struct Case {
        std::string name;
        UINT_PTR command;
        UINT type;
        UINT size;
        // Empty: refused.
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {"the verb in UTF-16", 0, GCS_VERBW, 64, verb},
        {"the verb in ANSI", 0, GCS_VERBA, 64, verb},
        {"the verb in UTF-16, room for it exactly", 0, GCS_VERBW, static_cast<UINT>(verb.size() + 1), verb},
        {"the verb in ANSI, room for it exactly", 0, GCS_VERBA, static_cast<UINT>(verb.size() + 1), verb},
        {"the verb in UTF-16, one unit short", 0, GCS_VERBW, static_cast<UINT>(verb.size()), L""},
        {"the verb in ANSI, one byte short", 0, GCS_VERBA, static_cast<UINT>(verb.size()), L""},
        {"no room at all", 0, GCS_VERBW, 0, L""},
        {"a command that is not the handler's", 1, GCS_VERBW, 64, L""},
    };
    ExplorerMenu menu;
    Ready(menu);
    ASSERT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), oneItem);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Filled with a mark, so that a unit written past `size` shows.
        std::vector<wchar_t> buffer(80, L'\x2222');
        const HRESULT result =
            menu.Handler()->GetCommandString(test.command, test.type, nullptr, reinterpret_cast<CHAR*>(buffer.data()),
                                             test.size);
        if (test.expected.empty()) {
            EXPECT_TRUE(FAILED(result)) << std::hex << result;
        } else {
            ASSERT_EQ(result, S_OK);
            if (test.type == GCS_VERBW) {
                EXPECT_EQ(std::wstring(buffer.data()), test.expected);
            } else {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), ToUtf8(test.expected));
            }
        }
        const std::size_t unitSize = test.type == GCS_VERBW ? sizeof(wchar_t) : 1;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t at = test.size * unitSize; at < buffer.size() * sizeof(wchar_t); ++at) {
            ASSERT_EQ(bytes[at], 0x22) << "written past the buffer's size at byte " << at;
        }
    }
    // The help text Explorer shows in its status bar.
    std::vector<wchar_t> help(512, L'\0');
    ASSERT_EQ(menu.Handler()->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<CHAR*>(help.data()),
                                               static_cast<UINT>(help.size())),
              S_OK);
    EXPECT_NE(std::wstring(help.data()).find(L"A, B, C"), std::wstring::npos);
}

TEST_F(RenameMenuTest, SomeoneElsesVerbIsAnErrorThatShowsNoBoxAndStartsNothing)
{
    // Explorer invokes every handler of a menu with the verbs it runs itself.
    const std::vector<MenuCommand> commands = {
        {InvokeBy::UnicodeVerb, L"delete", 0, 0},     {InvokeBy::AnsiVerb, L"delete", 0, 0},
        {InvokeBy::UnicodeVerb, L"properties", 0, 0}, {InvokeBy::AnsiVerb, L"properties", 0, 0},
        {InvokeBy::UnicodeVerb, L"open", 0, 0},       {InvokeBy::UnicodeVerb, verb + L"2", 0, 0},
        {InvokeBy::Offset, L"", 1, 0},
    };
    ExplorerMenu menu;
    Ready(menu);
    ASSERT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), oneItem);
    for (const MenuCommand& command : commands) {
        SCOPED_TRACE(ToUtf8(command.verb) + (command.by == InvokeBy::AnsiVerb ? " in ANSI" : "") + " offset " +
                     std::to_string(command.offset));
        const std::vector<std::wstring> lists = ListFilesIn(TemporaryFolder());
        const DWORD started = MenuHost::ProcessesStarted();
        // A box would hold InvokeCommand until the watcher answered it: when the call is back,
        // every box it showed has been seen.
        MessageBoxAnswerer boxes(IDOK, {}, boxCaption, GetCurrentProcessId());
        EXPECT_EQ(menu.Invoke(command), E_FAIL);
        EXPECT_TRUE(boxes.Stop().empty());
        EXPECT_EQ(MenuHost::ProcessesStarted(), started);
        EXPECT_EQ(ListFilesIn(TemporaryFolder()), lists);
        EXPECT_EQ(FindTopWindow(0, renameWindowClass), nullptr);
    }
}

} // namespace
