// InvokeMenu.exe, the tool that chooses the menu's item from a script as Explorer would: what it
// prints, its exit code, and the window it opens.
#include <windows.h>

#include <string>
#include <vector>

#include "renamew/WindowIds.h"
#include "support/TestProcess.h"
#include "support/WindowDriver.h"
#include "tests/shellext/MenuHostTest.h"

namespace {

std::wstring Tool()
{
    return ProgramFolder() + L"\\InvokeMenu.exe";
}

ProcessRun RunTool(const std::vector<std::wstring>& arguments)
{
    std::wstring commandLine = Quoted(Tool());
    for (const std::wstring& argument : arguments) {
        commandLine += L" " + Quoted(argument);
    }
    return RunProcess(Tool(), commandLine);
}

const std::string itemLine = "Rename to A, B, C\xE2\x80\xA6\n";

class InvokeMenuToolTest : public MenuHostTest {};

TEST_F(InvokeMenuToolTest, PrintsTheItemAndEveryStepAndOpensTheWindow)
{
    const std::vector<std::wstring> paths = {Make(L"b file.txt"), Make(L"a.txt"), Make(L"\u00c4rger\\")};
    for (const std::wstring choice : {L"--offset", L"--verb", L""}) {
        SCOPED_TRACE(ToUtf8(choice));
        std::vector<std::wstring> arguments = paths;
        if (!choice.empty()) {
            arguments.insert(arguments.begin(), choice);
        }
        ProcessRun run;
        // The tool and the window it starts.
        ExpectWindowAfter([&] { run = RunTool(arguments); }, paths, RowCheck::Every, 2);
        EXPECT_EQ(run.exitCode, 0U) << run.standardError;
        EXPECT_EQ(run.standardOutput, itemLine + "select 0x00000000\ncreate 0x00000000\ninitialize 0x00000000\n"
                                                 "query 0x00000001\ninvoke 0x00000000\n");
    }
}

TEST_F(InvokeMenuToolTest, AFailedStepEndsTheListAndExitsWithOne)
{
    struct Case {
        std::string name;
        std::vector<std::wstring> arguments;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"a file that is not there", {At(L"gone.txt")}, "\nselect 0x80070002\n"},
        {"files of two folders", {Make(L"a.txt"), Make(L"sub\\b.txt")}, "\nselect 0x80070057\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessRun run = RunTool(test.arguments);
        EXPECT_EQ(run.exitCode, 1U);
        EXPECT_EQ(run.standardOutput, test.output);
        EXPECT_EQ(FindTopWindow(0, renameWindowClass), nullptr);
    }
    const ProcessRun usage = RunTool({});
    EXPECT_EQ(usage.exitCode, 2U);
    EXPECT_EQ(usage.standardOutput, "");
    EXPECT_NE(usage.standardError.find("Usage: InvokeMenu"), std::string::npos);
}

} // namespace
