// The renamer's calls to the platform, argument by argument: the placeholder's removal, the moves,
// the question and the recycling, each owned by the renamer's window; and what the renamer does
// when the shell refuses to remove the placeholder.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rename/FilesRenamerAlphabetize.h"
#include "rename/OperationRunner.h"
#include "support/MessageBoxAnswerer.h"
#include "support/PlatformCallRecorder.h"
#include "tests/rename/RenameFixture.h"

namespace {

const std::wstring question =
    L"Some files already exist with some of the destination file names.\nDo you want to overwrite?!\n"
    L"(The existing files will be sent to the recycle bin)";

// The rest of every shell operation's line: the flags, then the fields the renamer leaves alone.
std::wstring Rest(const wchar_t* flags)
{
    return L", fFlags=" + std::wstring(flags) + L", fAnyOperationsAborted=0, hNameMappings=null, lpszProgressTitle=null)";
}

using RenamerCallsTest = RenameFixture;

TEST_F(RenamerCallsTest, EveryShellOperationAndTheQuestionWithAllTheirArguments)
{
    // Through the runner the owner is null; built directly the renamer hands on its own window.
    for (const HWND owner : {static_cast<HWND>(nullptr), GetDesktopWindow()}) {
        ClearTrash();
        const std::wstring outside = Make(L"A.txt", "outside");
        const std::wstring source = Make(L"b.TXT");
        std::vector<std::wstring> calls;
        {
            MessageBoxAnswerer answerer(IDYES);
            const PlatformCallRecorder recorder;
            OperationResult result;
            PathList paths{source};
            if (owner == nullptr) {
                OperationRunner().Alphabetize(result, paths);
            } else {
                FilesRenamerAlphabetize(owner, paths).Rename(result);
            }
            calls = recorder.Calls();
            ExpectResult(result, Succeeded, L"", 1, 0);
        }
        const std::wstring window = L"hwnd=" + RecordedHandle(owner);
        const std::wstring temporary = L"\"" + folder + L"\\qms*.tmp\"";
        EXPECT_EQ(calls, (std::vector<std::wstring>{
                             // FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR; the
                             // placeholder goes for good, what is in the way to the recycle bin, and
                             // every rename carries FOF_ALLOWUNDO.
                             L"SHFileOperationW(" + window + L", wFunc=FO_DELETE, pFrom=[" + temporary + L"], pTo=[]" +
                                 Rest(L"0x614"),
                             L"SHFileOperationW(" + window + L", wFunc=FO_RENAME, pFrom=[\"" + source + L"\"], pTo=[" +
                                 temporary + L"]" + Rest(L"0x654"),
                             // Whether the drive has a recycle bin to take what is in the way.
                             L"SHQueryRecycleBinW(pszRootPath=\"" + folder.substr(0, 3) + L"\")",
                             L"MessageBoxW(hWnd=" + RecordedHandle(owner) + L", lpText=\"" + question +
                                 L"\", lpCaption=\"Warning!\", uType=0x34)",
                             L"SHFileOperationW(" + window + L", wFunc=FO_DELETE, pFrom=[\"" + outside + L"\"], pTo=[]" +
                                 Rest(L"0x654"),
                             L"SHFileOperationW(" + window + L", wFunc=FO_RENAME, pFrom=[" + temporary + L"], pTo=[\"" +
                                 outside + L"\"]" + Rest(L"0x654")}))
            << "owner " << ToUtf8(RecordedHandle(owner));
        EXPECT_EQ(ReadFileBytes(outside), "b.TXT");
        RemoveTree(outside);
    }
}

TEST_F(RenamerCallsTest, ARecycleTheShellReportsButDidNotMakeFailsTheBatchAndPutsItBack)
{
    // After Yes the shell reports the file in the way recycled, yet it still stands there (the bin
    // went away while the question was open, say): nothing may take its name.
    const std::wstring outside = Make(L"A.txt", "outside");
    const std::wstring source = Make(L"b.txt");
    OperationResult result;
    {
        MessageBoxAnswerer answerer(IDYES);
        PlatformCallRecorder recorder;
        recorder.skipShellOperation = [&outside](const SHFILEOPSTRUCTW& operation) {
            return operation.wFunc == FO_DELETE && operation.pFrom == outside;
        };
        PathList paths{source};
        OperationRunner().Alphabetize(result, paths);
    }
    EXPECT_EQ(result.statusCode, UnexpectedError);
    EXPECT_EQ(ReadFileBytes(outside), "outside");
    EXPECT_EQ(ReadFileBytes(source), "b.txt");
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"b.txt"}));
}

TEST_F(RenamerCallsTest, TheRecycleBinIsAskedAboutOnceADrive)
{
    // New names taken in two folders of one drive, in turn: to answer, the system counts what the
    // bin holds (seconds for a full one), so it is asked once.
    PathList paths;
    for (const wchar_t* name : {L"one\\x.txt", L"two\\x.txt", L"one\\y.txt", L"two\\y.txt"}) {
        paths.push_back(Make(name));
    }
    for (const wchar_t* taken : {L"one\\A.txt", L"two\\B.txt", L"one\\C.txt", L"two\\D.txt"}) {
        Make(taken, "outside");
    }
    std::vector<std::wstring> calls;
    {
        MessageBoxAnswerer answerer(IDNO);
        const PlatformCallRecorder recorder;
        OperationResult result;
        OperationRunner().Alphabetize(result, paths);
        calls = recorder.Calls();
        ExpectResult(result, UserDeclined, L"", 0, 4);
    }
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::wstring& call) { return call.rfind(L"SHQueryRecycleBinW(", 0) == 0; }),
              1);
}

TEST_F(RenamerCallsTest, APlaceholderTheShellWillNotRemoveFailsTheBatchAndIsRemovedAnyway)
{
    const std::wstring source = Make(L"b.txt");
    OperationResult result;
    std::vector<std::wstring> calls;
    {
        PlatformCallRecorder recorder;
        recorder.failShellOperation = [](const SHFILEOPSTRUCTW& operation) { return operation.wFunc == FO_DELETE; };
        PathList paths{source};
        OperationRunner().Alphabetize(result, paths);
        calls = recorder.Calls();
    }
    ExpectResult(result, UnexpectedError, L"An unexpected error occured.", 0, 0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(diagnostics.Text(), L"DeleteFileOrFolder Failed!\n"
                                  L"FilesRenamer::Rename: DelenteFileOperation failed!\n"
                                  L"FilesRenamer::Rename: Unexpected error!\n");
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"b.txt"});
}

} // namespace
