// Shell deletes and renames on real files in the Wine prefix, with their log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "files/DeleteFileOperation.h"
#include "files/RenameFileOperation.h"
#include "support/DiagnosticCapture.h"
#include "support/PlatformCallRecorder.h"
#include "support/TestFiles.h"

namespace {

// One row of the parameterized table: the three switches passed to ShellOperationFlags and the
// exact combined value it must return.
struct FlagsCase {
    bool confirm;
    bool silent;
    bool allowUndo;
    // Compared as a whole, so one extra or missing bit fails the row.
    unsigned flags;
};

// The fixture adds nothing; every row comes from the instantiation below, and each runs the one
// check as its own test.
class ShellOperationFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ShellOperationFlagsTest, CombineAsTheShellExpects)
{
    const FlagsCase& c = GetParam();
    // The result must depend on the three switches alone, since no other state is given.
    EXPECT_EQ(ShellOperationFlags(c.confirm, c.silent, c.allowUndo), c.flags);
}

// Five of the eight combinations are pinned. The two commented rows are the silent ones without
// and with undo, the kind the delete and rename tests below build.
INSTANTIATE_TEST_SUITE_P(Combinations, ShellOperationFlagsTest,
                         ::testing::Values(FlagsCase{false, true, false, 0x0614}, // placeholder removal
                                           FlagsCase{false, true, true, 0x0654},  // renames, recycling
                                           FlagsCase{true, false, false, 0x0200},
                                           FlagsCase{false, false, false, 0x0210},
                                           FlagsCase{true, true, true, 0x0644}));

// Returns true when every unit from start to the buffer's end is zero. Start 0 means nothing was
// written, and start equal to shellPathUnits is an empty range, which gives true. The array
// reference keeps the bound in the type, so a buffer of another size does not compile.
bool AllZeroFrom(const wchar_t (&buffer)[shellPathUnits], std::size_t start)
{
    return std::all_of(buffer + start, buffer + shellPathUnits, [](wchar_t unit) { return unit == 0; });
}

// Checks what the constructors copy, without calling Execute.
TEST(FileOperation, BuffersAreZeroFilledAndNamedByTheirClass)
{
    const DeleteFileOperation remove(nullptr, L"C:\\a.txt", false, true, false);
    EXPECT_EQ(std::wstring(remove.sourcePath), L"C:\\a.txt");
    // "C:\a.txt" is 8 units, so the check starts at its terminator and covers the whole tail.
    EXPECT_TRUE(AllZeroFrom(remove.sourcePath, 8));
    // A delete has no destination, so its second buffer stays entirely zero.
    EXPECT_TRUE(AllZeroFrom(remove.destinationPath, 0));
    EXPECT_EQ(remove.operationName, L"DeleteFileOrFolder");
    EXPECT_FALSE(remove.allowUndo);

    const RenameFileOperation rename(nullptr, L"C:\\a.txt", L"C:\\b.txt", false, true);
    EXPECT_EQ(std::wstring(rename.destinationPath), L"C:\\b.txt");
    EXPECT_TRUE(AllZeroFrom(rename.destinationPath, 8));
    EXPECT_EQ(rename.operationName, L"RenameFileOrFolder");
    // The rename constructor takes no undo switch, yet the flag is still set.
    EXPECT_TRUE(rename.allowUndo) << "a rename is always undoable";
}

// Each test gets its scratch folder in SetUp. The diagnostics member gathers the log lines Execute
// writes, so a test can compare the full log text, several lines included.
class ShellOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchFolder(L"shell operations");
    }

    std::wstring folder;
    DiagnosticCapture diagnostics;
};

TEST_F(ShellOperationTest, DeleteWithUndoSendsTheFileToTheRecycleBin)
{
    // The tick count keeps the name apart from items earlier runs left in the trash, which the
    // check below looks up by name. The é checks that a non-ASCII name survives the move.
    const std::wstring name = L"recycled " + std::to_wstring(GetTickCount()) + L" \u00e9.txt";
    const std::wstring path = folder + L"\\" + name;
    WriteFileBytes(path, "keep me");
    // Taken before the delete, while the path still names the file.
    const std::string unixPath = ToUnixPath(path);

    DeleteFileOperation remove(nullptr, path.c_str(), false, true, true);
    EXPECT_TRUE(remove.Execute());
    EXPECT_EQ(diagnostics.Text(), L"DeleteFileOrFolder Success!\n");
    EXPECT_FALSE(PathExists(path));
    // The item keeps its name in the trash, and its recorded origin is the Unix form of the
    // original path.
    EXPECT_EQ(ReadFileBytes(TrashFilesFolder() + L"\\" + name), "keep me");
    EXPECT_EQ(TrashedItemOrigin(name), unixPath);
}

TEST_F(ShellOperationTest, DeleteWithUndoSendsAFolderToTheRecycleBin)
{
    const std::wstring name = L"recycled folder " + std::to_wstring(GetTickCount());
    const std::wstring path = folder + L"\\" + name;
    CreateFolder(path);
    WriteFileBytes(path + L"\\inner.txt", "inner");

    // A folder and its contents go to the trash together; the inner file is checked under the
    // trashed folder.
    DeleteFileOperation remove(nullptr, path.c_str(), false, true, true);
    EXPECT_TRUE(remove.Execute());
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(ReadFileBytes(TrashFilesFolder() + L"\\" + name + L"\\inner.txt"), "inner");
}

TEST_F(ShellOperationTest, DeleteWithoutUndoRemovesTheFileForGood)
{
    const std::wstring name = L"gone for good " + std::to_wstring(GetTickCount()) + L".txt";
    const std::wstring path = folder + L"\\" + name;
    WriteFileBytes(path, "bye");

    // Without undo nothing reaches the trash under that name, as the last check shows.
    DeleteFileOperation remove(nullptr, path.c_str(), false, true, false);
    EXPECT_TRUE(remove.Execute());
    EXPECT_EQ(diagnostics.Text(), L"DeleteFileOrFolder Success!\n");
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(PathExists(TrashFilesFolder() + L"\\" + name));
}

TEST_F(ShellOperationTest, RenameMovesTheFileToTheNewPath)
{
    WriteFileBytes(folder + L"\\old.txt", "content");
    // The euro sign checks a non-ASCII destination name.
    RenameFileOperation rename(nullptr, (folder + L"\\old.txt").c_str(), (folder + L"\\new \u20ac.txt").c_str(), false,
                               true);
    EXPECT_TRUE(rename.Execute());
    EXPECT_EQ(diagnostics.Text(), L"RenameFileOrFolder Success!\n");
    EXPECT_FALSE(PathExists(folder + L"\\old.txt"));
    EXPECT_EQ(ReadFileBytes(folder + L"\\new \u20ac.txt"), "content");
}

TEST_F(ShellOperationTest, RenameOfAMissingSourceFails)
{
    RenameFileOperation rename(nullptr, (folder + L"\\missing.txt").c_str(), (folder + L"\\new.txt").c_str(), false,
                               true);
    // A missing source gives false and a Failed line, and no file appears at the destination.
    EXPECT_FALSE(rename.Execute());
    EXPECT_EQ(diagnostics.Text(), L"RenameFileOrFolder Failed!\n");
    EXPECT_FALSE(PathExists(folder + L"\\new.txt"));
}

TEST_F(ShellOperationTest, RenameToNothingIsRefused)
{
    WriteFileBytes(folder + L"\\stays.txt", "stays");
    // An empty destination path.
    RenameFileOperation rename(nullptr, (folder + L"\\stays.txt").c_str(), L"", false, true);
    {
        // It can only fail: the shell is not asked at all.
        const PlatformCallRecorder recorder;
        // The recorder lives only in this block, so it sees just the calls made by Execute. An
        // empty list shows the refusal comes before any platform call.
        EXPECT_FALSE(rename.Execute());
        EXPECT_EQ(recorder.Calls(), std::vector<std::wstring>{});
    }
    // The refusal is still logged as a failure.
    EXPECT_EQ(diagnostics.Text(), L"RenameFileOrFolder Failed!\n");
    // The source stays, and nothing else is created beside it.
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"stays.txt"});
}

TEST_F(ShellOperationTest, DeleteOfAMissingPathFails)
{
    DeleteFileOperation remove(nullptr, (folder + L"\\missing.txt").c_str(), false, true, true);
    // Missing even with undo on: there is nothing to send to the trash.
    EXPECT_FALSE(remove.Execute());
    EXPECT_EQ(diagnostics.Text(), L"DeleteFileOrFolder Failed!\n");
}

// A path of exactly `length` units inside `folder` (a sub-folder keeps every name under 255).
std::wstring PathOfLength(const std::wstring& folder, std::size_t length)
{
    // A 120-unit folder name splits the length, so neither component reaches 255 units.
    const std::wstring sub = folder + L"\\" + std::wstring(120, L's');
    CreateFolder(sub);
    // Units left after the sub-folder and its separator. Worked example: with a 40-unit folder,
    // sub is 40+1+120=161 units, so for 258 rest is 258-161-1=96. The file name is then 92 f's
    // plus ".txt". Length must exceed sub.size()+5 for this to hold.
    const std::size_t rest = length - sub.size() - 1;
    return sub + L"\\" + std::wstring(rest - 4, L'f') + L".txt";
}

TEST_F(ShellOperationTest, PathsOf258UnitsWork)
{
    const std::wstring source = PathOfLength(folder, 258);
    std::wstring destination = source;
    // size-5 is the last 'f' before ".txt". The destination has the same length and differs from
    // the source in one unit.
    destination[destination.size() - 5] = L'g';
    // Confirms the helper's arithmetic before anything depends on it.
    ASSERT_EQ(source.size(), 258u);
    WriteFileBytes(source, "long");

    RenameFileOperation rename(nullptr, source.c_str(), destination.c_str(), false, true);
    // A 258-unit path still leaves zero units after it in the buffer.
    EXPECT_TRUE(AllZeroFrom(rename.sourcePath, 258));
    EXPECT_TRUE(rename.Execute());
    EXPECT_EQ(ReadFileBytes(destination), "long");

    DeleteFileOperation remove(nullptr, destination.c_str(), false, true, false);
    EXPECT_TRUE(remove.Execute());
    EXPECT_FALSE(PathExists(destination));
    // One line per Execute, in call order; the capture gathers them across both operations.
    EXPECT_EQ(diagnostics.Text(), L"RenameFileOrFolder Success!\nDeleteFileOrFolder Success!\n");
}

TEST_F(ShellOperationTest, PathsOf259UnitsOrMoreAreRefused)
{
    const std::wstring tooLong = PathOfLength(folder, 259);
    // The file exists, so a refusal cannot come from a missing source.
    WriteFileBytes(tooLong, "stays");
    const std::wstring fits = folder + L"\\fits.txt";
    WriteFileBytes(fits, "stays too");

    // Checked right after construction, before Execute.
    DeleteFileOperation remove(nullptr, tooLong.c_str(), false, true, false);
    EXPECT_TRUE(AllZeroFrom(remove.sourcePath, 0)) << "nothing of a path that does not fit is copied";
    EXPECT_FALSE(remove.Execute());
    // A source of 259 units is refused as a source.
    RenameFileOperation renameFrom(nullptr, tooLong.c_str(), fits.c_str(), false, true);
    EXPECT_FALSE(renameFrom.Execute());
    // A destination of 259 units is refused as well.
    RenameFileOperation renameTo(nullptr, fits.c_str(), tooLong.c_str(), false, true);
    EXPECT_FALSE(renameTo.Execute());
    // Far beyond any buffer, and naming no existing file; it must still give false and the fourth
    // Failed line.
    const std::wstring huge(40000, L'x');
    DeleteFileOperation hugeRemove(nullptr, huge.c_str(), false, true, true);
    EXPECT_FALSE(hugeRemove.Execute());

    // Four Failed lines, one per Execute, in call order.
    EXPECT_EQ(diagnostics.Text(), L"DeleteFileOrFolder Failed!\nRenameFileOrFolder Failed!\n"
                                  L"RenameFileOrFolder Failed!\nDeleteFileOrFolder Failed!\n");
    // Both files keep their content, so nothing was moved or deleted.
    EXPECT_EQ(ReadFileBytes(tooLong), "stays");
    EXPECT_EQ(ReadFileBytes(fits), "stays too");
}

} // namespace
