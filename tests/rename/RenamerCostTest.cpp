// What a file costs in calls to the file system, counted through the program's import table: a
// batch of twice the files must cost exactly twice the per-file calls, and those are the floor's
// (the calls any bulk rename must make) plus the few written here. It fails the day a change adds
// a call for every file unawares: under Wine each such call costs about as much as our own code.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <winternl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/NtQueryDirectory.h"
#include "rename/FilesRenamer.h"
#include "rename/OperationRunner.h"
#include "rename/PathResolver.h"
#include "rename/journal/IdentityLookup.h"
#include "rename/journal/RenameJournal.h"
#include "support/ImportHook.h"
#include "support/PlatformCallRecorder.h"
#include "tests/rename/RenameFixture.h"

namespace {

std::map<std::string, long>* counts = nullptr;

// One replacement for each counted function: counts the call, then makes it.
template <std::size_t Index, typename Result, typename... Arguments>
struct Counted {
    static inline const char* name = nullptr;
    static inline void* real = nullptr;
    static Result WINAPI Call(Arguments... arguments)
    {
        if (counts != nullptr) {
            ++(*counts)[name];
        }
        return reinterpret_cast<Result(WINAPI*)(Arguments...)>(real)(arguments...);
    }
};

template <std::size_t Index, typename Result, typename... Arguments>
std::unique_ptr<ImportHook> Count(const char* dll, const char* function, Result(WINAPI*)(Arguments...))
{
    using Hook = Counted<Index, Result, Arguments...>;
    Hook::name = function;
    auto hook = std::make_unique<ImportHook>(dll, function, reinterpret_cast<void*>(&Hook::Call));
    Hook::real = hook->Original();
    return hook;
}

// While it lives, counts this program's calls of the file-system functions the renamer and its
// journal use (those it imports at all).
class FileCallCounter {
public:
    FileCallCounter()
    {
        hooks.push_back(Count<0>("kernel32.dll", "CreateFileW", &::CreateFileW));
        hooks.push_back(Count<1>("kernel32.dll", "FindFirstFileW", &::FindFirstFileW));
        hooks.push_back(Count<2>("kernel32.dll", "FindFirstFileExW", &::FindFirstFileExW));
        hooks.push_back(Count<3>("kernel32.dll", "FindNextFileW", &::FindNextFileW));
        hooks.push_back(Count<4>("kernel32.dll", "GetFileAttributesW", &::GetFileAttributesW));
        hooks.push_back(Count<5>("kernel32.dll", "GetFileAttributesExW", &::GetFileAttributesExW));
        hooks.push_back(Count<6>("kernel32.dll", "GetFullPathNameW", &::GetFullPathNameW));
        hooks.push_back(Count<7>("kernel32.dll", "GetLongPathNameW", &::GetLongPathNameW));
        hooks.push_back(Count<8>("kernel32.dll", "GetFinalPathNameByHandleW", &::GetFinalPathNameByHandleW));
        hooks.push_back(Count<9>("kernel32.dll", "GetTempFileNameW", &::GetTempFileNameW));
        hooks.push_back(Count<10>("shell32.dll", "SHFileOperationW", &::SHFileOperationW));
        hooks.push_back(Count<11>("shlwapi.dll", "PathFileExistsW", &::PathFileExistsW));
        hooks.push_back(Count<12>("kernel32.dll", "WriteFile", &::WriteFile));
        hooks.push_back(Count<13>("kernel32.dll", "FlushFileBuffers", &::FlushFileBuffers));
        hooks.push_back(Count<14>("kernel32.dll", "GetFileInformationByHandleEx", &::GetFileInformationByHandleEx));
        hooks.push_back(Count<15>("kernel32.dll", "GetVolumeInformationByHandleW", &::GetVolumeInformationByHandleW));
        hooks.push_back(Count<16>("ntdll.dll", "NtQueryInformationFile", &::NtQueryInformationFile));
        hooks.push_back(Count<17>("kernel32.dll", "DeleteFileW", &::DeleteFileW));
        hooks.push_back(Count<18>("ntdll.dll", "NtQueryDirectoryFile", &::NtQueryDirectoryFile));
        counts = &calls;
    }
    ~FileCallCounter() { counts = nullptr; }

    FileCallCounter(const FileCallCounter&) = delete;
    FileCallCounter& operator=(const FileCallCounter&) = delete;

    std::map<std::string, long> calls;

private:
    std::vector<std::unique_ptr<ImportHook>> hooks;
};

// Gives no file a path to take, as when every new path would be too long: each goes back.
class NoPathRenamer : public FilesRenamer {
public:
    explicit NoPathRenamer(const PathList& paths) : FilesRenamer(nullptr, paths) {}

private:
    std::int32_t ComputeNewNames() override
    {
        newNames.assign(oldNames.size(), std::wstring());
        return 0;
    }
};

// Gives each file the new name "refused N" in its own folder, for a shell that refuses renames
// to such names: each rename is tried and fails.
class RefusedNameRenamer : public FilesRenamer {
public:
    explicit RefusedNameRenamer(const PathList& paths) : FilesRenamer(nullptr, paths) {}

private:
    std::int32_t ComputeNewNames() override
    {
        newNames.clear();
        for (std::size_t i = 0; i < oldNames.size(); ++i) {
            newNames.push_back(oldNames[i].substr(0, oldNames[i].rfind(L'\\') + 1) + L"refused " + std::to_wstring(i));
        }
        return 0;
    }
};

class RenamerCostTest : public RenameFixture {
protected:
    // The calls of one batch of `files` files ("f000.Dat" on, in the 8.3 form a camera gives,
    // so their stored names are looked up) in three folders, run as the program runs it: its
    // paths spelled first, then renamed with a journal. `rename` runs the batch.
    template <typename Rename>
    std::map<std::string, long> CallsOfABatch(int files, Rename rename)
    {
        const std::wstring batchFolder = Make(L"batch " + std::to_wstring(files) + L"\\");
        PathList paths;
        for (int i = 0; i < files; ++i) {
            std::array<wchar_t, 32> name{};
            std::swprintf(name.data(), name.size(), L"d%d\\f%03d.Dat", i % 3, i);
            paths.push_back(Make(L"batch " + std::to_wstring(files) + L"\\" + name.data()));
        }
        const std::wstring journalPath = MakeTemporaryFilePath(L"cost journal");
        std::map<std::string, long> calls;
        {
            RenameJournal journal;
            std::wstring problem;
            EXPECT_TRUE(journal.Create(journalPath, "rename", problem));
            const FileCallCounter counter;
            PathResolver resolver;
            PathList spelled;
            for (const std::wstring& path : paths) {
                spelled.emplace_back();
                EXPECT_TRUE(resolver.Spell(path, spelled.back()));
            }
            OperationResult result;
            rename(spelled, journal, result);
            journal.Finish(result);
            calls = counter.calls;
        }
        DeleteFileW(journalPath.c_str());
        return calls;
    }

    // The calls `files` more files cost, function by function, for each function of `expected`.
    template <typename Rename>
    std::map<std::string, long> CallsOfMoreFiles(int files, const std::map<std::string, long>& expected, Rename rename)
    {
        const std::map<std::string, long> small = CallsOfABatch(files, rename);
        const std::map<std::string, long> large = CallsOfABatch(2 * files, rename);
        std::map<std::string, long> measured;
        for (const auto& [function, count] : expected) {
            const auto inLarge = large.find(function);
            const auto inSmall = small.find(function);
            measured[function] =
                (inLarge != large.end() ? inLarge->second : 0) - (inSmall != small.end() ? inSmall->second : 0);
        }
        return measured;
    }

    // Renames a batch with `Renamer` under the journal: no file may take a new name, and every
    // one ends at its old name.
    template <typename Renamer>
    static void RenameNoneOf(PathList& paths, RenameJournal& journal, OperationResult& result)
    {
        Renamer renamer(paths);
        renamer.TakeSpelledSources();
        renamer.Observe(journal);
        renamer.Rename(result);
        const auto count = static_cast<std::int32_t>(paths.size());
        ExpectResult(result, SomeFilesFailed, std::to_wstring(count) + L" files failed to rename.", 0, count);
        for (const std::wstring& path : paths) {
            EXPECT_TRUE(PathExists(path)) << ToUtf8(path);
        }
    }
};

TEST_F(RenamerCostTest, AFileCostsTheFloorsCallsAndTheJournalsRecordOfIt)
{
    // Per file: the floor's calls (the open-file probe; the existence checks of the file and of
    // its new name; the file record's two look-ups and the naming step's failing one; the
    // temporary name; the placeholder's removal and the two renames), then what the renamer
    // adds. Anything asked once a folder (its long form, where it really is, its volume) costs
    // nothing here: both batches spread over the same three folders.
    const struct {
        const char* function;
        long floor;
        long added;
    } perFile[] = {
        // The journal's record of the file's identity comes from one listing of its folder.
        {"NtQueryDirectoryFile", 0, 0},
        {"CreateFileW", 1, 0},
        {"NtQueryInformationFile", 0, 0},
        {"GetFileInformationByHandleEx", 0, 0},
        {"WriteFile", 0, 5},                    // the journal's records: aside, renamed, their outcomes, the plan
        {"GetFullPathNameW", 0, 1},             // the path's full form: text work, no look-up
        {"FindNextFileW", 0, 1},                // its entry in its folder's one listing
        {"FindFirstFileW", 3, 0},
        {"PathFileExistsW", 2, 0},
        {"GetTempFileNameW", 1, 0},
        {"SHFileOperationW", 3, 0},
        {"FindFirstFileExW", 0, 0},
        {"GetFileAttributesW", 0, 0},
        {"GetFileAttributesExW", 0, 0},
        {"GetLongPathNameW", 0, 0},
        {"GetFinalPathNameByHandleW", 0, 0},
        {"GetVolumeInformationByHandleW", 0, 0},
        {"FlushFileBuffers", 0, 0},
        {"DeleteFileW", 0, 0},
    };
    const int files = 60;
    std::map<std::string, long> expected;
    for (const auto& cost : perFile) {
        expected[cost.function] = (cost.floor + cost.added) * files;
    }
    const auto measured = CallsOfMoreFiles(files, expected, [](PathList& paths, RenameJournal& journal,
                                                                   OperationResult& result) {
        OperationRunner runner;
        runner.pathsSpelled = true;
        runner.Alphabetize(result, paths, journal);
        ExpectResult(result, Succeeded, L"", static_cast<std::int32_t>(paths.size()), 0);
    });
    EXPECT_EQ(measured, expected) << "calls of " << files << " more files";
}

TEST_F(RenamerCostTest, AFileWithNoPathToTakeIsNeverHandedToTheShellForARenameToNothing)
{
    // Its rename can only fail, so only its move back is a shell call. That move back costs no
    // flush of its own: a recovery finds the file at its old name, which no other file may take.
    const int files = 60;
    const std::map<std::string, long> expected = {
        {"FlushFileBuffers", 0},
        // The placeholder's removal, the move aside, the move back.
        {"SHFileOperationW", 3 * files},
    };
    const auto measured = CallsOfMoreFiles(files, expected, RenameNoneOf<NoPathRenamer>);
    EXPECT_EQ(measured, expected) << "calls of " << files << " more files";
}

TEST_F(RenamerCostTest, ARenameThatWasTriedAndFailedHasItsOutcomeOnTheDiskBeforeTheFileMovesBack)
{
    // After a power loss the disk alone cannot always tell a file whose rename failed from one
    // that was renamed, so that outcome is flushed; the move back that follows is not.
    const int files = 60;
    const std::map<std::string, long> expected = {
        {"FlushFileBuffers", files},
        // The placeholder's removal, the move aside, the refused rename, the move back.
        {"SHFileOperationW", 4 * files},
    };
    // Hooked before the counter, so the counter still sees each refused rename handed over.
    PlatformCallRecorder shell;
    shell.failShellOperation = [](const SHFILEOPSTRUCTW& operation) {
        const std::wstring to = operation.pTo != nullptr ? operation.pTo : L"";
        return operation.wFunc == FO_RENAME && to.compare(to.rfind(L'\\') + 1, 8, L"refused ") == 0;
    };
    const auto measured = CallsOfMoreFiles(files, expected, RenameNoneOf<RefusedNameRenamer>);
    EXPECT_EQ(measured, expected) << "calls of " << files << " more files";
}

} // namespace
