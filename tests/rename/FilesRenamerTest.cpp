// The two-phase renamer with a scripted subclass: the open-file probe, the phases, and every
// way out, each checked against the files on disk.
#include <windows.h>

#include <array>
#include <cwchar>
#include <new>
#include <utility>

#include "platform/UniqueHandle.h"
#include "rename/FilesRenamer.h"
#include "rename/OperationRunner.h"
#include "tests/rename/RenameFixture.h"

namespace {

// Gives the new names it was handed (as many as there are moved files, or `names` if fewer) and
// returns `outcome`.
class ScriptedRenamer : public FilesRenamer {
public:
    // Keeps the outcome and the list of names that ComputeNewNames will later hand back; the base
    // renamer is given the paths to rename.
    ScriptedRenamer(const PathList& paths, std::int32_t scriptedOutcome, std::vector<std::wstring> scriptedNames)
        : FilesRenamer(nullptr, paths), outcome(scriptedOutcome), names(std::move(scriptedNames))
    {
    }

    // How many times ComputeNewNames ran. Tests expect 0 when the renamer stops before phase 2,
    // and 1 once it reaches naming.
    int calls = 0;
    // A copy of oldNames taken at the call. Tests show it holds only the sources that were moved
    // aside, so a missing source is not in it.
    std::vector<std::wstring> movedAtCall;

private:
    std::int32_t ComputeNewNames() override
    {
        ++calls;
        // Taken before any new names are appended, so it records exactly what phase 1 handed over.
        movedAtCall = oldNames;
        // Appends min(names, oldNames) entries. For example, with three moved files and namesGiven
        // 2, newNames ends one short of oldNames, and the TooFewNames case expects an unexpected
        // error from that.
        for (std::size_t i = 0; i < names.size() && i < oldNames.size(); ++i) {
            newNames.push_back(names[i]);
        }
        // As the tests use it, 0 means success, -1 failure and -2 a declined overwrite. A positive
        // value is added to the failure count (see ASubclassMayCountFailuresOfItsOwn).
        return outcome;
    }

    std::int32_t outcome;
    std::vector<std::wstring> names;
};

// Runs out of memory while naming, after every file was moved aside.
class ThrowingRenamer : public FilesRenamer {
public:
    explicit ThrowingRenamer(const PathList& paths) : FilesRenamer(nullptr, paths) {}

private:
    // Throws only after phase 1, so every existing source is already under a temporary name when
    // the exception starts the cleanup.
    std::int32_t ComputeNewNames() override { throw std::bad_alloc(); }
};

// Runs out of memory as the renamer is about to give the `failAt`th file its new name, once.
// With `blocked`, the first move back to that path finds a file of someone's there, gone again by
// the time of the exception.
class ThrowingObserver final : public RenameObserver {
public:
    // With an empty blockedPath, no move back is ever obstructed.
    explicit ThrowingObserver(int renameToFailAt, std::wstring blockedPath = {})
        : failAt(renameToFailAt), blocked(std::move(blockedPath))
    {
    }

    // Approves every batch, so only BeforeStep shapes the run.
    bool BeforeSteps(Step /*step*/, const std::vector<StepPaths>& /*steps*/) override { return true; }
    bool BeforeStep(Step step, const std::wstring& /*from*/, const std::wstring& to) override
    {
        // Writes a file at the blocked target just before the renamer moves a file back there, so
        // that move finds the name taken.
        if (step == Step::MoveBack && !blocked.empty() && to == blocked) {
            WriteFileBytes(blocked, "in the way for a moment");
        }
        // The pre-increment counts Rename steps from 1, so failAt 3 throws on the third rename and
        // never on any other step kind.
        if (step == Step::Rename && ++renames == failAt) {
            // Removes the obstruction before throwing, so the cleanup that follows can still bring
            // the blocked file home; clearing it stops a second obstruction.
            if (!blocked.empty()) {
                DeleteFileW(blocked.c_str());
                blocked.clear();
            }
            throw std::bad_alloc();
        }
        return true;
    }
    void AfterStep(Step /*step*/, const std::wstring& /*from*/, const std::wstring& /*to*/, bool /*done*/) override {}

private:
    // The 1-based index of the rename step that throws.
    int failAt;
    std::wstring blocked;
    // Rename steps seen so far.
    int renames = 0;
};

using FilesRenamerTest = RenameFixture;

// Both a file and the folder holding it are listed, so putting things back must handle a nested
// source as well as its parent.
TEST_F(FilesRenamerTest, AnExceptionPutsEveryMovedFileBackAndGoesOn)
{
    const PathList paths{Make(L"sub\\inner.txt"), Make(L"sub\\"), Make(L"two.txt")};
    ThrowingRenamer renamer(paths);
    OperationResult result;
    // Rename puts the files back and then lets the exception through to the caller.
    EXPECT_THROW(renamer.Rename(result), std::bad_alloc);

    EXPECT_EQ(ReadFileBytes(paths[0]), "sub\\inner.txt");
    EXPECT_EQ(ReadFileBytes(paths[2]), "two.txt");
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"sub", L"two.txt"}));
    // No temporary name may be left inside the folder whose content was moved aside too.
    EXPECT_TRUE(TemporaryFilesIn(folder + L"\\sub").empty());
}

TEST_F(FilesRenamerTest, AnExceptionWhileRenamingPutsBackWhatIsAsideAndNamesNoFileThatIsHome)
{
    // The second file's new path is in another folder: it goes back to its old name before the
    // third file's rename throws (or tries to, and finds that name taken for a moment). The first
    // returns from its new name; all four are home, and no line names a file as left under a
    // temporary name.
    for (const bool blocked : {false, true}) {
        // Labels each iteration's failures; only the blocked round gets a label.
        SCOPED_TRACE(blocked ? "the first way back blocked" : "");
        // A fresh scratch folder per round, so the second round starts without the first one's
        // files.
        RemoveTree(folder);
        CreateFolder(folder);
        const PathList paths{Make(L"one.txt"), Make(L"two.txt"), Make(L"three.txt"), Make(L"four.txt")};
        ScriptedRenamer renamer(paths, 0, {At(L"A.txt"), At(L"elsewhere\\B.txt"), At(L"C.txt"), At(L"D.txt")});
        // The third rename (three.txt to C.txt) throws; in the blocked round, two.txt's old name
        // is taken briefly.
        ThrowingObserver observer(3, blocked ? paths[1] : std::wstring());
        renamer.Observe(observer);
        OperationResult result;
        // Searches start from here, so only lines written by this round are checked.
        const std::size_t linesBefore = diagnostics.Text().size();
        EXPECT_THROW(renamer.Rename(result), std::bad_alloc);

        EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"four.txt", L"one.txt", L"three.txt", L"two.txt"}));
        EXPECT_EQ(ReadFileBytes(paths[0]), "one.txt");
        EXPECT_EQ(ReadFileBytes(paths[1]), "two.txt");
        EXPECT_EQ(diagnostics.Text().find(L"temporary name", linesBefore), std::wstring::npos) << diagnostics.Text();
    }
}

TEST_F(FilesRenamerTest, RenamesThroughTemporaryNamesAndCountsMissingSources)
{
    const PathList paths{Make(L"one.txt"), At(L"missing.txt"), Make(L"two.txt")};
    // Two names for the two files that exist: one.txt and two.txt swap names, which only works
    // because both go through temporary names first.
    ScriptedRenamer renamer(paths, 0, {At(L"two.txt"), At(L"one.txt")});
    OperationResult result;
    renamer.Rename(result);

    // The missing source is the one failure.
    ExpectResult(result, SomeFilesFailed, L"1 files failed to rename.", 2, 1);
    EXPECT_EQ(renamer.calls, 1);
    EXPECT_EQ(renamer.movedAtCall, (std::vector<std::wstring>{paths[0], paths[2]}));
    EXPECT_EQ(ReadFileBytes(At(L"two.txt")), "one.txt") << "a swap inside the batch never collides";
    EXPECT_EQ(ReadFileBytes(At(L"one.txt")), "two.txt");
    // Failures are numbered in the log, starting at 1.
    EXPECT_NE(diagnostics.Text().find(L"1. File doesn't exist: " + paths[1] + L"\n"), std::wstring::npos);
}

TEST_F(FilesRenamerTest, AFileHeldOpenStopsEverythingBeforeAnythingMoves)
{
    const PathList paths{Make(L"a.txt"), Make(L"held.txt"), Make(L"c.txt")};
    // Share mode 0 asks for exclusive access, so any other open of this file fails while the
    // handle lives.
    const UniqueHandle held(
        CreateFileW(paths[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.IsValid());
    EXPECT_TRUE(IsFileLocked(paths[1]));

    ScriptedRenamer renamer(paths, 0, {At(L"x.txt"), At(L"y.txt"), At(L"z.txt")});
    OperationResult result;
    renamer.Rename(result);

    ExpectResult(result, FilesOpen, L"Some of the files are open.\nCan't complete rename operation.", 0, 3);
    // The open-file probe runs before phase 1, so naming never starts and no file moves.
    EXPECT_EQ(renamer.calls, 0);
    EXPECT_EQ(diagnostics.Text(), L"FilesRenamer::Rename: Some files are open!\n");
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"a.txt", L"c.txt", L"held.txt"}));
}

TEST_F(FilesRenamerTest, NeitherAMissingPathNorAFolderNorAFileOpenWithSharingLooksLocked)
{
    // A missing path, a folder and a file nobody holds all report not locked.
    EXPECT_FALSE(IsFileLocked(At(L"missing.txt")));
    EXPECT_FALSE(IsFileLocked(Make(L"folder\\")));
    EXPECT_FALSE(IsFileLocked(Make(L"free.txt")));
    const std::wstring shared = Make(L"shared.txt");
    const UniqueHandle open(CreateFileW(shared.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(IsFileLocked(shared)) << "the probe asks for exclusive access";
}

// One way naming can fail: the test name, what ComputeNewNames returns, how many names it gives,
// the expected status and a line the log must contain.
struct ComputeFailure {
    const char* name;
    std::int32_t outcome;
    std::size_t namesGiven;
    std::int32_t status;
    const wchar_t* line;
};

class FilesRenamerComputeFailureTest : public RenameFixture,
                                       public ::testing::WithParamInterface<ComputeFailure> {};

TEST_P(FilesRenamerComputeFailureTest, PutsEveryMovedFileBack)
{
    const ComputeFailure& c = GetParam();
    // The list mixes a file, a folder and a missing path, so putting things back covers each kind.
    const PathList paths{Make(L"a.txt"), Make(L"sub\\"), At(L"missing.txt"), Make(L"c.txt")};
    std::vector<std::wstring> names{At(L"A.txt"), At(L"B"), At(L"C.txt")};
    // Shortens the three scripted names to namesGiven: 3, 2 or 0.
    names.resize(c.namesGiven);
    ScriptedRenamer renamer(paths, c.outcome, names);
    OperationResult result;
    renamer.Rename(result);

    // A declined overwrite counts all four listed paths (missing one included); an unexpected
    // error counts none.
    if (c.status == UserDeclined) {
        ExpectResult(result, UserDeclined, L"", 0, 4);
    } else {
        ExpectResult(result, UnexpectedError, L"An unexpected error occured.", 0, 0);
    }
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"a.txt", L"c.txt", L"sub"}));
    EXPECT_EQ(ReadFileBytes(At(L"a.txt")), "a.txt");
    const std::wstring text = diagnostics.Text();
    EXPECT_NE(text.find(c.line), std::wstring::npos);
    EXPECT_EQ(text.find(L"left under a temporary name"), std::wstring::npos);
}

// Each case is named after its name field, for example
// FilesRenamerComputeFailureTest/PutsEveryMovedFileBack/Declined.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FilesRenamerComputeFailureTest,
    ::testing::Values(
        ComputeFailure{"Declined", -2, 3, UserDeclined,
                       L"FilesRenamer::Rename: User decided not to overwrite existing files. Operation failed!\n"},
        ComputeFailure{"Failed", -1, 3, UnexpectedError, L"FilesRenamer::Rename: Unexpected error!\n"},
        ComputeFailure{"TooFewNames", 0, 2, UnexpectedError, L"FilesRenamer::Rename: Unexpected error!\n"},
        ComputeFailure{"NoNames", 0, 0, UnexpectedError, L"FilesRenamer::Rename: Unexpected error!\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FilesRenamerTest, AFinalRenameThatFailsPutsThatFileBackAndTheRestGoOn)
{
    const PathList paths{Make(L"a.txt"), Make(L"b.txt"), Make(L"c.txt")};
    // The middle name is longer than the shell accepts.
    ScriptedRenamer renamer(paths, 0, {At(L"A.txt"), At(std::wstring(300, L'B')), At(L"C.txt")});
    OperationResult result;
    renamer.Rename(result);

    ExpectResult(result, SomeFilesFailed, L"1 files failed to rename.", 2, 1);
    // Only b.txt failed: it is back at its own name, while the other two took their new ones.
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"C.txt", L"b.txt"}));
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "a.txt");
    EXPECT_EQ(ReadFileBytes(At(L"b.txt")), "b.txt");
    EXPECT_EQ(ReadFileBytes(At(L"C.txt")), "c.txt");
}

TEST_F(FilesRenamerTest, PhaseOneFailingAtALaterSourcePutsTheEarlierOnesBack)
{
    // No temporary name can be made in a folder this long.
    const std::wstring deep = Make(std::wstring(247 - folder.size() - 1, L'd') + L"\\");
    // The folder path, its backslash and the d's make exactly 247 characters; the test relies on
    // that length.
    ASSERT_EQ(deep.size(), 247u);
    // Listed last, so two sources are already aside when this one's temporary name cannot be made.
    const std::wstring late = deep + L"\\f";
    WriteFileBytes(late, "late");
    const PathList paths{Make(L"first.txt"), Make(L"second.txt"), late};
    ScriptedRenamer renamer(paths, 0, {At(L"A"), At(L"B"), At(L"C")});
    OperationResult result;
    renamer.Rename(result);

    ExpectResult(result, UnexpectedError, L"An unexpected error occured.", 0, 0);
    // Phase 1 failed, so naming was never reached.
    EXPECT_EQ(renamer.calls, 0);
    EXPECT_EQ(ReadFileBytes(At(L"first.txt")), "first.txt");
    EXPECT_EQ(ReadFileBytes(At(L"second.txt")), "second.txt");
    EXPECT_EQ(ReadFileBytes(late), "late");
    const std::wstring text = diagnostics.Text();
    const std::size_t stepLine = text.find(L"FilesRenamer::Rename: GetTempFileName failed!\n");
    const std::size_t errorLine = text.find(L"FilesRenamer::Rename: Unexpected error!\n");
    ASSERT_NE(stepLine, std::wstring::npos);
    ASSERT_NE(errorLine, std::wstring::npos);
    EXPECT_LT(stepLine, errorLine);
    // The unexpected-error line comes after the failed step's line and is the last line written.
    EXPECT_EQ(text.substr(errorLine), L"FilesRenamer::Rename: Unexpected error!\n");
}

TEST_F(FilesRenamerTest, ASourceAtATemporaryNameOfTheBatchIsMissingNotMovedAgain)
{
    // Listed after a.txt: the names the system gives temporary names next (it counts on from the
    // clock, a unit a millisecond, so a name made just now says where; resolving each listed path
    // takes less). None exists when the batch begins; the one a.txt moves to is a.txt, which must
    // not be moved aside again.
    std::array<wchar_t, MAX_PATH> probe{};
    // With unique 0 the system creates a file and names it from the clock. It is deleted at once;
    // only its number is wanted.
    ASSERT_NE(GetTempFileNameW(folder.c_str(), L"qmstmp", 0, probe.data()), 0u);
    ASSERT_TRUE(DeleteFileW(probe.data()));
    // Steps past the backslash and the three-letter prefix and reads the hex digits up to the dot.
    // For example, \qms3f0a.tmp gives 0x3f0a.
    const unsigned first = std::wcstoul(std::wcsrchr(probe.data(), L'\\') + 4, nullptr, 16);
    PathList paths{Make(L"a.txt")};
    for (unsigned k = 0; k < 6000; ++k) {
        std::array<wchar_t, 16> name{};
        // The number is masked to 16 bits, so the run wraps around. For example, first 0xFFFE with
        // k 3 gives qms1.tmp.
        std::swprintf(name.data(), name.size(), L"qms%x.tmp", (first + k) & 0xFFFF);
        paths.push_back(At(name.data()));
    }
    OperationResult result;
    // Goes through the runner, so a.txt is renamed to A.txt.
    OperationRunner().Alphabetize(result, paths);

    // Every listed temporary name is missing, and each counts as a failure.
    const auto missing = static_cast<std::int32_t>(paths.size() - 1);
    ExpectResult(result, SomeFilesFailed, std::to_wstring(missing) + L" files failed to rename.", 1, missing);
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"A.txt"});
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "a.txt");
    EXPECT_EQ(diagnostics.Text().find(L"left under a temporary name"), std::wstring::npos);
}

TEST_F(FilesRenamerTest, ARelativeSourceIsMovedAsideInItsOwnFolder)
{
    Make(L"relative.txt");
    std::array<wchar_t, MAX_PATH> previous{};
    // Saves the current folder so it can be restored right after Rename, before any check runs.
    GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data());
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    ScriptedRenamer renamer({L"relative.txt"}, 0, {At(L"A.txt")});
    OperationResult result;
    renamer.Rename(result);
    SetCurrentDirectoryW(previous.data());

    ExpectResult(result, Succeeded, L"", 1, 0);
    // The relative path was turned into an absolute one before it was moved aside.
    EXPECT_EQ(renamer.movedAtCall, std::vector<std::wstring>{At(L"relative.txt")});
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"A.txt"});
}

TEST_F(FilesRenamerTest, AnEmptyListAndAllMissingSources)
{
    ScriptedRenamer empty({}, 0, {});
    OperationResult emptyResult;
    empty.Rename(emptyResult);
    ExpectResult(emptyResult, Succeeded, L"", 0, 0);
    // Even with no sources, naming runs once, and nothing is logged.
    EXPECT_EQ(empty.calls, 1);
    EXPECT_EQ(diagnostics.Text(), L"");

    // x is listed twice; each listing is its own missing source, so there are three failures.
    ScriptedRenamer missing({At(L"x"), At(L"y"), At(L"x")}, 0, {});
    OperationResult missingResult;
    missing.Rename(missingResult);
    ExpectResult(missingResult, SomeFilesFailed, L"3 files failed to rename.", 0, 3);
    EXPECT_EQ(missing.calls, 1);
}

TEST_F(FilesRenamerTest, ASubclassMayCountFailuresOfItsOwn)
{
    const PathList paths{Make(L"a.txt"), Make(L"b.txt")};
    ScriptedRenamer renamer(paths, 1, {At(L"A.txt"), At(L"B.txt")});
    OperationResult result;
    renamer.Rename(result);
    // The scripted outcome adds one failure on top of the renamer's own count, even though both
    // files did take their new names on disk.
    ExpectResult(result, SomeFilesFailed, L"1 files failed to rename.", 1, 1);
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"B.txt"}));
}

} // namespace
