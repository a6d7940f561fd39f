// What the person sees when choosing the item cannot open the rename window: an error for the
// caller and one box that says why (none when the caller asked for no user interface), and the
// host goes on. The real library in this process, as Explorer holds it.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/ComPointer.h"
#include "platform/LoadedLibrary.h"
#include "renamew/WindowIds.h"
#include "shellext/MenuIdentity.h"
#include "support/MessageBoxAnswerer.h"
#include "support/WindowDriver.h"
#include "tests/shellext/MenuHost.h"
#include "tests/shellext/MenuHostTest.h"

namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

struct Invocation {
    std::string name;
    MenuCommand command;
};

// Each fault is met by each way of choosing the item; CMIC_MASK_FLAG_NO_UI asks for no box.
const std::vector<Invocation> invocations = {
    {"by its verb", {InvokeBy::UnicodeVerb, renameMenuVerb, 0, 0}},
    {"by its offset", {InvokeBy::Offset, L"", 0, 0}},
    {"by its ANSI verb, no user interface", {InvokeBy::AnsiVerb, renameMenuVerb, 0, CMIC_MASK_FLAG_NO_UI}},
    {"by its offset, no user interface", {InvokeBy::Offset, L"", 0, CMIC_MASK_FLAG_NO_UI}},
};

// Sets TMP and TEMP, where the system looks for the temporary folder, for its own lifetime.
class TemporaryFolderVariables {
public:
    explicit TemporaryFolderVariables(const std::wstring& folder) : tmp(Value(L"TMP")), temp(Value(L"TEMP"))
    {
        SetEnvironmentVariableW(L"TMP", folder.c_str());
        SetEnvironmentVariableW(L"TEMP", folder.c_str());
    }
    ~TemporaryFolderVariables()
    {
        SetEnvironmentVariableW(L"TMP", tmp ? tmp->c_str() : nullptr);
        SetEnvironmentVariableW(L"TEMP", temp ? temp->c_str() : nullptr);
    }

    TemporaryFolderVariables(const TemporaryFolderVariables&) = delete;
    TemporaryFolderVariables& operator=(const TemporaryFolderVariables&) = delete;

private:
    // The variable's value; nothing when it is not set.
    static std::optional<std::wstring> Value(const wchar_t* name)
    {
        std::wstring value(32768, L'\0');
        SetLastError(ERROR_SUCCESS);
        value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
        if (value.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::wstring> tmp;
    std::optional<std::wstring> temp;
};

class InvokeFaultTest : public MenuHostTest {
protected:
    // Invokes the item each way on `menu` and checks each time: the error `expected`; one box
    // whose text holds every one of `said` (none without user interface), answered from another
    // thread; no process started, no list file left in the temporary folder, no window.
    void ExpectFault(ExplorerMenu& menu, HRESULT expected, const std::vector<std::wstring>& said)
    {
        for (const Invocation& invocation : invocations) {
            SCOPED_TRACE(invocation.name);
            const std::vector<std::wstring> lists = ListFilesIn(TemporaryFolder());
            const DWORD started = MenuHost::ProcessesStarted();
            // The box holds InvokeCommand until it is answered: when the call is back, every box it
            // showed has been seen.
            MessageBoxAnswerer boxes(IDOK, {}, boxCaption, GetCurrentProcessId());
            const HRESULT result = menu.Invoke(invocation.command);
            const std::vector<SeenMessageBox> seen = boxes.Stop();
            EXPECT_EQ(result, expected) << std::hex << result;
            if ((invocation.command.flags & CMIC_MASK_FLAG_NO_UI) != 0) {
                EXPECT_TRUE(seen.empty()) << ToUtf8(seen.front().text);
            } else {
                ASSERT_EQ(seen.size(), 1U);
                EXPECT_EQ(seen.front().text.rfind(L"Nothing was renamed. ", 0), 0U) << ToUtf8(seen.front().text);
                for (const std::wstring& part : said) {
                    EXPECT_NE(seen.front().text.find(part), std::wstring::npos)
                        << ToUtf8(seen.front().text) << " does not say " << ToUtf8(part);
                }
                EXPECT_TRUE(seen.front().hasOk);
                EXPECT_FALSE(seen.front().hasCancel);
            }
            EXPECT_EQ(MenuHost::ProcessesStarted(), started);
            EXPECT_EQ(ListFilesIn(TemporaryFolder()), lists);
            EXPECT_EQ(FindTopWindow(0, renameWindowClass), nullptr);
        }
    }
};

TEST_F(InvokeFaultTest, TheRenameProgramMissingFromTheLibrarysFolder)
{
    // A copy of the library alone in a folder, loaded as a host loads it and asked for its class
    // object directly: the registration stays the build's.
    const std::wstring copyFolder = MakeScratchFolder(L"library copy alone");
    const std::wstring copy = copyFolder + L"\\Quillmoss.dll";
    CopyFileTo(MenuHost::LibraryPath(), copy);
    const LoadedLibrary library(LoadLibraryW(copy.c_str()));
    ASSERT_NE(library.Get(), nullptr) << "error " << GetLastError();
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllGetClassObject")));
    const auto canUnloadNow =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllCanUnloadNow")));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    {
        ComPointer<IClassFactory> factory;
        ASSERT_EQ(getClassObject(renameMenuClass, IID_IClassFactory, reinterpret_cast<void**>(factory.Receive())), S_OK);
        ExplorerMenu menu;
        ASSERT_EQ(menu.Select({Make(L"a.txt")}), S_OK);
        ASSERT_EQ(menu.Create(factory.Get()), S_OK);
        ASSERT_EQ(menu.Initialize(), S_OK);
        ASSERT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
        ExpectFault(menu, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                    {copyFolder + L"\\QuillmossRenameW.exe", L"is missing"});
        EXPECT_EQ(canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(InvokeFaultTest, NoTemporaryFolderToWriteTheListInto)
{
    ExplorerMenu menu;
    Prepare(menu, {Make(L"a.txt")});
    const std::wstring missing = At(L"no such folder");
    {
        const TemporaryFolderVariables variables(missing);
        ExpectFault(menu, HRESULT_FROM_WIN32(ERROR_DIRECTORY), {L"temporary folder", missing});
    }
    EXPECT_FALSE(PathExists(missing));
    menu.Release();
    EXPECT_EQ(MenuHost::LibraryCanUnloadNow(), S_OK);
}

TEST_F(InvokeFaultTest, ASelectionWithoutAFileOrFolder)
{
    const std::wstring file = Make(L"a.txt");
    std::string beyond = FileListBlock(file + L'\0' + L'\0', true);
    DROPFILES header{};
    std::memcpy(&header, beyond.data(), sizeof header);
    header.pFiles = static_cast<DWORD>(beyond.size() + 2);
    std::memcpy(beyond.data(), &header, sizeof header);
    struct Case {
        std::string name;
        CLIPFORMAT format;
        std::string bytes;
        // What Initialize says: a file list is not read before the item is chosen, so that
        // nothing slow happens before the menu shows.
        HRESULT initialized;
    };
    const std::vector<Case> cases = {
        {"no file list, text only", CF_TEXT, "some selected words", E_INVALIDARG},
        {"an empty list", CF_HDROP, FileListBlock(std::wstring(1, L'\0'), true), S_OK},
        {"a path that does not end", CF_HDROP, FileListBlock(file, true), S_OK},
        {"a list that does not end", CF_HDROP, FileListBlock(file + L'\0', true), S_OK},
        {"an ANSI path that does not end", CF_HDROP, FileListBlock(file, false), S_OK},
        {"a list placed beyond its block", CF_HDROP, beyond, S_OK},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ComPointer<IDataObject> owner;
        ExplorerMenu menu;
        const OneFormatSelection* selection = SelectOwn(menu, test.format, test.bytes, owner);
        EXPECT_EQ(menu.Initialize(), test.initialized);
        // Without a file list Explorer would not show the item; a host that invokes it anyway is told.
        const bool offered = SUCCEEDED(test.initialized);
        EXPECT_EQ(menu.Query(0, 1, 0x7FFF, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, offered ? 1 : 0));
        EXPECT_EQ(menu.ItemCount(), offered ? 1 : 0);
        ExpectFault(menu, E_INVALIDARG, {L"no file or folder"});
        menu.Release();
        // The handler gave back the selection it was shown, and holds nothing else.
        EXPECT_EQ(selection->References(), 1U);
        EXPECT_EQ(MenuHost::LibraryCanUnloadNow(), S_OK);
    }
}

TEST_F(InvokeFaultTest, ADataObjectThatFillsTheMediumAndThenFails)
{
    // The block is still the data object's: freeing it in the host's process would free it twice.
    const std::wstring list = Make(L"a.txt") + L'\0' + L'\0';
    const std::string bytes = FileListBlock(list, true);
    ComPointer<IDataObject> owner;
    ExplorerMenu menu;
    const OneFormatSelection* selection = SelectOwn(menu, CF_HDROP, bytes, owner, E_UNEXPECTED);
    ASSERT_EQ(menu.Initialize(), S_OK);
    ExpectFault(menu, E_INVALIDARG, {L"no file or folder"});
    ASSERT_NE(selection->Kept(), nullptr);
    EXPECT_EQ(GlobalSize(selection->Kept()), bytes.size());
    menu.Release();
    EXPECT_EQ(selection->References(), 1U);
}

TEST_F(InvokeFaultTest, APathThatIsNotAFullPathOfAFileOrFolder)
{
    // The list hands on one path a line, and the window reads a relative line against its own
    // folder (the library's): either would make it rename files nobody selected.
    const std::wstring file = Make(L"x");
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"a name with a line break", file + L"\nQuillmoss.dll"},
        {"a name with a carriage return", file + L"\r"},
        {"a relative path", L"Quillmoss.dll"},
        {"a path relative to the drive", L"\\Windows"},
        {"a device path", L"\\\\?\\" + file},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        ComPointer<IDataObject> owner;
        ExplorerMenu menu;
        SelectOwn(menu, CF_HDROP, FileListBlock(path + L'\0' + L'\0', true), owner);
        ASSERT_EQ(menu.Initialize(), S_OK);
        ExpectFault(menu, E_INVALIDARG, {L"not the full path of a file or folder"});
        menu.Release();
    }
}

TEST_F(InvokeFaultTest, ATemporaryFolderTooLongForTheSystemsTemporaryNames)
{
    // 250 units: the system's temporary name would pass the path limit.
    std::wstring temporary = At(L"");
    temporary.resize(temporary.find_last_not_of(L'\\') + 1);
    temporary += L"\\" + std::wstring(250 - temporary.size() - 1, L't');
    ASSERT_EQ(temporary.size(), 250U);
    ASSERT_NE(CreateDirectoryW((L"\\\\?\\" + temporary).c_str(), nullptr), FALSE) << GetLastError();
    ExplorerMenu menu;
    Prepare(menu, {Make(L"a.txt")});
    {
        const TemporaryFolderVariables variables(temporary);
        ExpectFault(menu, HRESULT_FROM_WIN32(ERROR_BUFFER_OVERFLOW), {L"temporary folder"});
    }
    EXPECT_TRUE(ListFilesIn(temporary + L"\\").empty());
    menu.Release();
}

} // namespace
