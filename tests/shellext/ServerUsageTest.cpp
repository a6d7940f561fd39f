// The library may leave the host once the host holds none of its objects: DllCanUnloadNow says
// so, and COM then unloads it. The registered library in this process, as Explorer loads it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ComPointer.h"
#include "shellext/MenuIdentity.h"
#include "tests/shellext/MenuHost.h"
#include "tests/shellext/MenuHostTest.h"

namespace {

HMODULE LoadedLibraryModule()
{
    return GetModuleHandleW(MenuHost::LibraryPath().c_str());
}

class ServerUsageTest : public MenuHostTest {};

TEST_F(ServerUsageTest, TheLibraryCanUnloadOnceEveryInterfaceIsReleased)
{
    struct Use {
        std::string name;
        // Uses the library; what it holds is released when it returns, and the library is asked
        // meanwhile, through `whileHeld`, whether it can unload.
        std::function<void(const std::function<void()>& whileHeld)> run;
    };
    const std::wstring file = Make(L"a.txt");
    const std::vector<Use> uses = {
        {"a handler created and released",
         [](const std::function<void()>& whileHeld) {
             ExplorerMenu menu;
             ASSERT_EQ(menu.Create(), S_OK);
             whileHeld();
         }},
        {"a handler that filled a menu, named its verb and refused another's",
         [&file](const std::function<void()>& whileHeld) {
             ExplorerMenu menu;
             Prepare(menu, {file});
             char name[64] = {};
             EXPECT_EQ(menu.Handler()->GetCommandString(0, GCS_VERBA, nullptr, name, sizeof name), S_OK);
             EXPECT_EQ(menu.Invoke({InvokeBy::UnicodeVerb, L"delete", 0, 0}), E_FAIL);
             whileHeld();
         }},
        {"more references through QueryInterface",
         [](const std::function<void()>& whileHeld) {
             ExplorerMenu menu;
             ASSERT_EQ(menu.Create(), S_OK);
             ComPointer<IShellExtInit> init;
             ComPointer<IUnknown> unknown;
             ComPointer<IContextMenu> again;
             ASSERT_EQ(menu.Handler()->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(init.Receive())),
                       S_OK);
             ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Receive())), S_OK);
             ASSERT_EQ(unknown->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(again.Receive())), S_OK);
             EXPECT_EQ(again.Get(), menu.Handler());
             ComPointer<IDataObject> none;
             EXPECT_EQ(unknown->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(none.Receive())),
                       E_NOINTERFACE);
             menu.Release();
             whileHeld();
         }},
        {"the class object, locked and released",
         [](const std::function<void()>& whileHeld) {
             {
                 ComPointer<IClassFactory> factory;
                 ASSERT_EQ(CoGetClassObject(renameMenuClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                            reinterpret_cast<void**>(factory.Receive())),
                           S_OK);
                 ASSERT_EQ(factory->LockServer(TRUE), S_OK);
             }
             // No object lives, but the lock keeps the library.
             whileHeld();
             ComPointer<IClassFactory> factory;
             ASSERT_EQ(CoGetClassObject(renameMenuClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(factory.Receive())),
                       S_OK);
             ASSERT_EQ(factory->LockServer(FALSE), S_OK);
         }},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        bool asked = false;
        use.run([&asked] {
            asked = true;
            EXPECT_EQ(MenuHost::LibraryCanUnloadNow(), S_FALSE);
        });
        EXPECT_TRUE(asked);
        EXPECT_EQ(MenuHost::LibraryCanUnloadNow(), S_OK);
    }
}

TEST_F(ServerUsageTest, NothingIsHeldOnceTheWindowIsOpen)
{
    ExpectWindowOfSelection({Make(L"a.txt")}, {InvokeBy::Offset, L"", 0, 0});
    EXPECT_EQ(MenuHost::LibraryCanUnloadNow(), S_OK);
}

TEST_F(ServerUsageTest, CoFreeUnusedLibrariesUnloadsTheLibraryOnceNothingIsHeld)
{
    {
        ExplorerMenu menu;
        Prepare(menu, {Make(L"a.txt")});
        ASSERT_NE(LoadedLibraryModule(), nullptr);
        CoFreeUnusedLibraries();
        EXPECT_NE(LoadedLibraryModule(), nullptr) << "unloaded while a handler lives";
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedLibraryModule(), nullptr);
    // And it comes back when asked for again.
    ExplorerMenu menu;
    EXPECT_EQ(menu.Create(), S_OK);
    EXPECT_NE(LoadedLibraryModule(), nullptr);
}

} // namespace
