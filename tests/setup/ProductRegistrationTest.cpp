// The product library registered and unregistered as the installer does it, through the real
// setup program and the system's regsvr32: the machine's registry after each step, compared key by
// key and value by value with what it was before.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "shellext/MenuIdentity.h"
#include "support/TestFiles.h"
#include "support/TestProcess.h"
#include "support/TestRegistry.h"

namespace {

using namespace std::chrono_literals;

const std::wstring classes = L"Software\\Classes";
const std::wstring classKey = classes + L"\\CLSID\\" + renameMenuClassText;
const std::wstring serverKey = classKey + L"\\InprocServer32";

std::wstring HandlerKey(const std::wstring& owner)
{
    return classes + L"\\" + owner + L"\\shellex\\ContextMenuHandlers\\" + renameMenuHandlerName;
}

// What changed between two snapshots, a line an entry: "+ entry" added, "- entry" removed,
// "~ entry" changed.
std::vector<std::wstring> Changes(const RegistryTree& before, const RegistryTree& after)
{
    std::vector<std::wstring> changes;
    for (const auto& [entry, value] : before) {
        const auto now = after.find(entry);
        if (now == after.end()) {
            changes.push_back(L"- " + entry);
        } else if (now->second != value) {
            changes.push_back(L"~ " + entry);
        }
    }
    for (const auto& [entry, value] : after) {
        if (before.find(entry) == before.end()) {
            changes.push_back(L"+ " + entry);
        }
    }
    return changes;
}

std::string Listed(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line + L"\n";
    }
    return ToUtf8(text);
}

class ProductRegistrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Two installed copies, each in a folder whose name has a blank, as under Program Files.
        root = MakeScratchFolder(L"product registration");
        for (std::wstring* folder : {&installFolder, &otherFolder}) {
            *folder = root + (folder == &installFolder ? L"\\Program Files\\" : L"\\Other Files\\");
            CreateFolder(*folder);
            *folder += L"Quillmoss\\";
            CreateFolder(*folder);
            CopyFileTo(ProgramFolder() + L"\\Quillmoss.dll", *folder + L"Quillmoss.dll");
        }
        setupProgram = installFolder + L"QuillmossSetup.exe";
        CopyFileTo(ProgramFolder() + L"\\QuillmossSetup.exe", setupProgram);
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        regsvr32 = std::wstring(system) + L"\\regsvr32.exe";
    }

    void SetUp() override
    {
        // Whatever an earlier run left registered goes first, so that "before" is the machine without it.
        Regsvr32(L"/s /u", installFolder);
        Regsvr32(L"/s /u", otherFolder);
        before = Classes();
        ASSERT_FALSE(before.contains(classKey)) << "the class is registered by something else";
    }

    static RegistryTree Classes() { return ReadRegistryTree(HKEY_LOCAL_MACHINE, classes); }

    static ProcessRun Setup(const std::wstring& verb)
    {
        return RunProcess(setupProgram, Quoted(setupProgram) + L" " + verb + L" \"" + installFolder + L"\"");
    }

    static DWORD Regsvr32(const std::wstring& options, const std::wstring& folder)
    {
        return RunProcess(regsvr32, Quoted(regsvr32) + L" " + options + L" " + Quoted(folder + L"Quillmoss.dll"))
            .exitCode;
    }

    static std::optional<std::wstring> RegisteredLibrary() { return ReadMachineValue(serverKey, L""); }

    // "/Install" does not wait for regsvr32.
    static bool WaitForRegistration(const std::wstring& folder)
    {
        return WaitUntil([&folder] { return RegisteredLibrary() == folder + L"Quillmoss.dll"; }, 30s);
    }

    // Exactly the keys and values of a registration for the library in `folder` are there, beside
    // what was there before; the keys above the handlers that were missing are created too.
    void ExpectRegisteredFor(const std::wstring& folder)
    {
        const RegistryTree after = Classes();
        EXPECT_EQ(ReadMachineValue(classKey, L""), L"Quillmoss rename menu");
        EXPECT_EQ(RegisteredLibrary(), folder + L"Quillmoss.dll");
        EXPECT_EQ(ReadMachineValue(serverKey, L"ThreadingModel"), L"Apartment");
        std::vector<std::wstring> expected = {L"+ " + classKey, L"+ " + classKey + L"|", L"+ " + classKey + L"|CreatedKeys",
                                              L"+ " + serverKey, L"+ " + serverKey + L"|",
                                              L"+ " + serverKey + L"|ThreadingModel"};
        for (const std::wstring& owner : {std::wstring(L"*"), std::wstring(L"Directory")}) {
            EXPECT_EQ(ReadMachineValue(HandlerKey(owner), L""), renameMenuClassText) << ToUtf8(owner);
            expected.push_back(L"+ " + HandlerKey(owner));
            expected.push_back(L"+ " + HandlerKey(owner) + L"|");
            std::wstring above = classes;
            for (const std::wstring& part : {owner, std::wstring(L"shellex"), std::wstring(L"ContextMenuHandlers")}) {
                above += L"\\" + part;
                if (!before.contains(above)) {
                    expected.push_back(L"+ " + above);
                }
            }
        }
        std::vector<std::wstring> changes = Changes(before, after);
        std::sort(changes.begin(), changes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listed(changes), Listed(expected));
    }

    void ExpectAsBefore() { EXPECT_EQ(Listed(Changes(before, Classes())), ""); }

    static inline std::wstring root;
    static inline std::wstring installFolder;
    static inline std::wstring otherFolder;
    static inline std::wstring setupProgram;
    static inline std::wstring regsvr32;
    RegistryTree before;
};

class ProductUnregistrationTest : public ProductRegistrationTest,
                                  public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(ProductUnregistrationTest, InstallWritesTheMenusKeysAndTheVerbTakesAllOfThemAway)
{
    ASSERT_EQ(Setup(L"/Install").exitCode, 0u);
    ASSERT_TRUE(WaitForRegistration(installFolder));
    ExpectRegisteredFor(installFolder);

    // "/Uninstall" and "Rollback" wait for regsvr32: the keys are gone when the program ends.
    ASSERT_EQ(Setup(GetParam()).exitCode, 0u);
    ExpectAsBefore();
}

INSTANTIATE_TEST_SUITE_P(Verbs, ProductUnregistrationTest, ::testing::Values(L"/Uninstall", L"Rollback"));

TEST_F(ProductRegistrationTest, RegisteringTwiceIsRegisteringOnceAndUnregisteringNothingEndsWell)
{
    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    ExpectAsBefore();

    EXPECT_EQ(Regsvr32(L"/s", installFolder), 0u);
    EXPECT_EQ(Regsvr32(L"/s", installFolder), 0u);
    ExpectRegisteredFor(installFolder);

    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    ExpectAsBefore();
    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    ExpectAsBefore();
}

TEST_F(ProductRegistrationTest, UnregisteringACopyLeavesTheCopyThatIsRegistered)
{
    ASSERT_EQ(Regsvr32(L"/s", installFolder), 0u);
    ASSERT_EQ(Regsvr32(L"/s", otherFolder), 0u);
    ExpectRegisteredFor(otherFolder);

    // The first copy no longer owns the class: its unregistration leaves the second's menu.
    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    ExpectRegisteredFor(otherFolder);

    EXPECT_EQ(Regsvr32(L"/s /u", otherFolder), 0u);
    ExpectAsBefore();
}

TEST_F(ProductRegistrationTest, AHandlerOfTheSameNameForAnotherClassIsNotRemoved)
{
    const std::wstring foreign = L"{11111111-2222-3333-4444-555555555555}";
    const std::wstring handler = HandlerKey(L"Directory");
    ASSERT_EQ(Regsvr32(L"/s", installFolder), 0u);
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, handler.c_str(), nullptr, REG_SZ, foreign.c_str(),
                              static_cast<DWORD>((foreign.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    EXPECT_EQ(ReadMachineValue(handler, L""), foreign);
    EXPECT_FALSE(RegisteredLibrary().has_value());
    EXPECT_FALSE(ReadMachineValue(HandlerKey(L"*"), L"").has_value());

    // The foreign handler kept the keys above it; without it the machine is as before.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, handler.c_str());
    for (const std::wstring& above : {classes + L"\\Directory\\shellex\\ContextMenuHandlers",
                                      classes + L"\\Directory\\shellex", classes + L"\\Directory"}) {
        if (!before.contains(above)) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, above.c_str());
        }
    }
    ExpectAsBefore();
}

TEST_F(ProductRegistrationTest, UnregistrationDeletesNoKeyBeyondTheOnesAboveItsHandlers)
{
    // The class key's record of created keys is read back from the registry: a key it names that
    // is not above a handler is somebody else's, however empty.
    const std::wstring somebodys = L"Software\\Somebody's empty key";
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, somebodys.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &created,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(created);
    ASSERT_EQ(Regsvr32(L"/s", installFolder), 0u);
    const std::wstring record = somebodys + L'\0' + classes + L"\\Directory\\shellex" + L'\0' + L'\0';
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, classKey.c_str(), L"CreatedKeys", REG_MULTI_SZ, record.data(),
                              static_cast<DWORD>(record.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);

    EXPECT_EQ(Regsvr32(L"/s /u", installFolder), 0u);
    HKEY still = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, somebodys.c_str(), 0, KEY_READ, &still), ERROR_SUCCESS);
    RegCloseKey(still);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, somebodys.c_str());
    for (const std::wstring& above : {classes + L"\\Directory\\shellex\\ContextMenuHandlers",
                                      classes + L"\\Directory\\shellex", classes + L"\\Directory"}) {
        if (!before.contains(above)) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, above.c_str());
        }
    }
    ExpectAsBefore();
}

} // namespace
