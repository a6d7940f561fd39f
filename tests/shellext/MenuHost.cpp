#include "tests/shellext/MenuHost.h"

#include <objbase.h>

#include <array>
#include <optional>

#include "shellext/MenuIdentity.h"
#include "support/TestFiles.h"

namespace {

const ::testing::Environment* const registeredHost = ::testing::AddGlobalTestEnvironment(new MenuHost);

// The default value of HKLM\Software\Classes\`key`, if the key and the value are there.
std::optional<std::wstring> ClassesValue(const std::wstring& key)
{
    std::array<wchar_t, 2048> value{};
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + key).c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                     value.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value.data());
}

// The library registered for the menu's class.
std::optional<std::wstring> RegisteredLibrary()
{
    return ClassesValue(std::wstring(L"CLSID\\") + renameMenuClassText + L"\\InprocServer32");
}

// The class the menus of every file and of folders name for the handler.
std::optional<std::wstring> HandlerClass(const wchar_t* owner)
{
    return ClassesValue(std::wstring(owner) + L"\\shellex\\ContextMenuHandlers\\" + renameMenuHandlerName);
}

} // namespace

void MenuHost::SetUp()
{
    apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_TRUE(apartment);
    job.Reset(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job.IsValid() && AssignProcessToJobObject(job.Get(), GetCurrentProcess()))
        << "error " << GetLastError();
    const ProcessRun registration = Regsvr32(L"/s");
    ASSERT_EQ(registration.exitCode, 0U) << registration.standardError;
    const std::optional<std::wstring> registered = RegisteredLibrary();
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(CompareStringOrdinal(registered->c_str(), -1, LibraryPath().c_str(), -1, TRUE), CSTR_EQUAL)
        << ToUtf8(*registered);
    EXPECT_EQ(HandlerClass(L"*"), renameMenuClassText);
    EXPECT_EQ(HandlerClass(L"Directory"), renameMenuClassText);
}

void MenuHost::TearDown()
{
    const ProcessRun removal = Regsvr32(L"/s /u");
    EXPECT_EQ(removal.exitCode, 0U) << removal.standardError;
    EXPECT_FALSE(RegisteredLibrary().has_value());
    EXPECT_FALSE(HandlerClass(L"*").has_value());
    EXPECT_FALSE(HandlerClass(L"Directory").has_value());
    if (apartment) {
        CoUninitialize();
    }
}

std::wstring MenuHost::LibraryPath()
{
    return ProgramFolder() + L"\\Quillmoss.dll";
}

HRESULT MenuHost::LibraryCanUnloadNow()
{
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    const HMODULE module = GetModuleHandleW(LibraryPath().c_str());
    const auto canUnloadNow = module == nullptr ? nullptr
                                                : reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(
                                                      GetProcAddress(module, "DllCanUnloadNow")));
    return canUnloadNow == nullptr ? E_UNEXPECTED : canUnloadNow();
}

DWORD MenuHost::ProcessesStarted()
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job.Get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr)) {
        ADD_FAILURE() << "the job cannot say how many processes it ran (error " << GetLastError() << ")";
    }
    return accounting.TotalProcesses;
}

ProcessRun MenuHost::Regsvr32(const std::wstring& options)
{
    // The system folder's own regsvr32, as setup starts it.
    std::array<wchar_t, MAX_PATH> system{};
    GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    const std::wstring program = std::wstring(system.data()) + L"\\regsvr32.exe";
    return RunProcess(program, L"regsvr32 " + options + L" " + Quoted(LibraryPath()));
}
