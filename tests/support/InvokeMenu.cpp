// Chooses the rename menu's item on files and folders as Explorer would (see ExplorerMenu.h), for
// the demo and for people trying the library under Wine, whose own menus never load it:
//
//     InvokeMenu [--offset|--verb] PATH...
//
// The paths lie in one folder; Quillmoss.dll must be registered (regsvr32). The item is invoked
// by its offset (the default) or by its verb. Prints the item's text on the first line (empty
// when the menu got none), then one line a step, "STEP 0xHRESULT": select, create, initialize,
// query, invoke; a failed step ends the list. Output is UTF-8. Exit codes: 0 the invoke
// succeeded, 1 a step failed, 2 bad usage.
#include <windows.h>
#include <objbase.h>

#include <cwchar>
#include <string>
#include <vector>

#include "shellext/MenuIdentity.h"
#include "support/ExplorerMenu.h"
#include "support/ToolConsole.h"

namespace {

std::wstring Hex(HRESULT result)
{
    wchar_t text[16];
    swprintf(text, sizeof text / sizeof text[0], L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

int Run(const std::vector<std::wstring>& arguments)
{
    InvokeBy by = InvokeBy::Offset;
    std::vector<std::wstring> paths;
    for (const std::wstring& argument : arguments) {
        if (paths.empty() && argument == L"--offset") {
            by = InvokeBy::Offset;
        } else if (paths.empty() && argument == L"--verb") {
            by = InvokeBy::UnicodeVerb;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty()) {
        WriteText(GetStdHandle(STD_ERROR_HANDLE), L"Usage: InvokeMenu [--offset|--verb] PATH...\n");
        return 2;
    }

    ExplorerMenu menu;
    std::wstring steps;
    const auto step = [&steps](const wchar_t* name, HRESULT result) {
        steps += std::wstring(name) + L" " + Hex(result) + L"\n";
        return SUCCEEDED(result);
    };
    const bool invoked = step(L"select", menu.Select(paths)) && step(L"create", menu.Create()) &&
                         step(L"initialize", menu.Initialize()) && step(L"query", menu.Query(0, 1, 0x7FFF, CMF_NORMAL)) &&
                         step(L"invoke", menu.Invoke(MenuCommand{by, renameMenuVerb, 0, 0}));
    PrintLine(menu.ItemCount() > 0 ? menu.ItemText(0) : L"");
    WriteText(GetStdHandle(STD_OUTPUT_HANDLE), steps);
    return invoked ? 0 : 1;
}

} // namespace

int main()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 1;
    }
    const int exitCode = Run(ToolArguments());
    CoUninitialize();
    return exitCode;
}
