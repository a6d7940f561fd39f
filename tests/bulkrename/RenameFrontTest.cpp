// QuillmossRename.exe: its command line, list files, summary line, dry run and exit codes.
#include <windows.h>

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/UniqueHandle.h"
#include "bulkrename/OptionSpelling.h"
#include "bulkrename/RenameFront.h"
#include "bulkrename/Wildcards.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalFolder.h"
#include "support/TestProcess.h"
#include "tests/bulkrename/JournalProgram.h"
#include "tests/rename/RenameFixture.h"

namespace {

using Action = RenameRequest::Action;

// One row of the parameterized parse check: the arguments as they come after the program name, the
// action expected, and the path list expected. Paths are compared whole, so a row that expects
// Help or BadUsage also expects an empty path list.
struct ParseCase {
    std::vector<std::wstring> arguments;
    Action action;
    std::vector<std::wstring> paths;
};

// Holds no state of its own; gtest runs ReadsOptionsAndPaths once for each ParseCase given below.
class ParseRenameRequestTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRenameRequestTest, ReadsOptionsAndPaths)
{
    const RenameRequest request = ParseRenameRequest(GetParam().arguments);
    EXPECT_EQ(request.action, GetParam().action);
    EXPECT_EQ(request.paths, GetParam().paths);
    // Problem text and BadUsage must go together both ways: every other action, Help included,
    // leaves problem empty, and BadUsage always carries a non-empty one.
    EXPECT_EQ(request.problem.empty(), request.action != Action::BadUsage);
}

// The rows fix several rules. An option may come after a path. "--" ends the options, so "C:\--odd
// name" is a path. Help wins even over an unknown option or a path. Undo and Recover accept
// "--dry-run" but reject each other and "--history". Recover also rejects "--journal",
// "--no-journal" and "--verbose", while Rename accepts "--verbose". "--journal" needs a value.
// "--list" needs a list file that exists.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseRenameRequestTest,
    ::testing::Values(ParseCase{{L"C:\\a.txt", L"C:\\b"}, Action::Rename, {L"C:\\a.txt", L"C:\\b"}},
                      ParseCase{{L"--dry-run", L"C:\\a.txt"}, Action::DryRun, {L"C:\\a.txt"}},
                      ParseCase{{L"C:\\a.txt", L"--dry-run"}, Action::DryRun, {L"C:\\a.txt"}},
                      ParseCase{{L"--", L"C:\\--odd name"}, Action::Rename, {L"C:\\--odd name"}},
                      // Every path comes out as one spelling.
                      ParseCase{{L"C:\\D/x.txt\\", L"C:\\D\\..\\E\\y. "}, Action::Rename,
                                {L"C:\\D\\x.txt", L"C:\\E\\y"}},
                      ParseCase{{L"--help", L"--bogus"}, Action::Help, {}},
                      ParseCase{{L"-h"}, Action::Help, {}},
                      ParseCase{{L"C:\\a.txt", L"-?"}, Action::Help, {}},
                      ParseCase{{L"/?"}, Action::Help, {}},
                      // A path no folder holds refuses the whole command line.
                      ParseCase{{L"C:\\a.txt", L"C:\\"}, Action::BadUsage, {}},
                      ParseCase{{L"C:\\a.txt", L""}, Action::BadUsage, {}},
                      ParseCase{{L"\\\\server\\share\\"}, Action::BadUsage, {}},
                      ParseCase{{L"CON"}, Action::BadUsage, {}},
                      ParseCase{{}, Action::BadUsage, {}},
                      ParseCase{{L"--dry-run"}, Action::BadUsage, {}},
                      ParseCase{{L"--bogus", L"C:\\a.txt"}, Action::BadUsage, {}},
                      ParseCase{{L"C:\\a.txt", L"--list"}, Action::BadUsage, {}},
                      ParseCase{{L"--list", L"C:\\qm-tests\\no such list.txt"}, Action::BadUsage, {}},
                      // Undo and recovery take at most one journal and no paths.
                      ParseCase{{L"--undo"}, Action::Undo, {}},
                      ParseCase{{L"--undo", L"C:\\j.journal", L"--dry-run"}, Action::Undo, {}},
                      ParseCase{{L"--no-journal", L"--undo"}, Action::Undo, {}},
                      ParseCase{{L"--recover", L"C:\\j.journal"}, Action::Recover, {}},
                      ParseCase{{L"--dry-run", L"--recover"}, Action::Recover, {}},
                      ParseCase{{L"--undo", L"--recover"}, Action::BadUsage, {}},
                      ParseCase{{L"--undo", L"C:\\a", L"C:\\b"}, Action::BadUsage, {}},
                      ParseCase{{L"--recover", L"--journal", L"C:\\j.journal"}, Action::BadUsage, {}},
                      ParseCase{{L"--recover", L"--no-journal"}, Action::BadUsage, {}},
                      ParseCase{{L"--journal", L"C:\\j.journal", L"--no-journal", L"C:\\a.txt"}, Action::BadUsage, {}},
                      ParseCase{{L"C:\\a.txt", L"--journal"}, Action::BadUsage, {}},
                      ParseCase{{L"--journal", L"C:\\j.journal", L"C:\\a.txt"}, Action::Rename, {L"C:\\a.txt"}},
                      // What looks like an option and is none of ours refuses the command line.
                      ParseCase{{L"/dry-run", L"C:\\a.txt"}, Action::BadUsage, {}},
                      ParseCase{{L"C:\\a.txt", L"-dry-run"}, Action::BadUsage, {}},
                      ParseCase{{L"/n", L"C:\\a.txt"}, Action::BadUsage, {}},
                      ParseCase{{L"-n", L"C:\\a.txt"}, Action::BadUsage, {}},
                      ParseCase{{L"C:\\a.txt", L"--dryrun"}, Action::BadUsage, {}},
                      ParseCase{{L"--verbose", L"C:\\a.txt"}, Action::Rename, {L"C:\\a.txt"}},
                      ParseCase{{L"--history"}, Action::History, {}},
                      ParseCase{{L"--history", L"--undo"}, Action::BadUsage, {}},
                      ParseCase{{L"--recover", L"--verbose"}, Action::BadUsage, {}}));

// The expected text is compared whole, so its exact wording is fixed here. A suggestion is named
// for slash and single-dash spellings, a missing or doubled letter, the wrong case with an
// underscore, "-n" or "/n", and en or em dashes. It is left out where nothing is near, as for
// "-x", "--frobnicate" and "---".
TEST(UnknownOptionProblem, NamesTheArgumentAndTheNearestOfOurs)
{
    const struct {
        const wchar_t* argument;
        const wchar_t* problem;
    } cases[] = {
        {L"/dry-run", L"unknown option /dry-run (did you mean --dry-run?)"},
        {L"-dry-run", L"unknown option -dry-run (did you mean --dry-run?)"},
        {L"--dryrun", L"unknown option --dryrun (did you mean --dry-run?)"},
        {L"--Dry_Run", L"unknown option --Dry_Run (did you mean --dry-run?)"},
        {L"/n", L"unknown option /n (did you mean --dry-run?)"},
        {L"-n", L"unknown option -n (did you mean --dry-run?)"},
        {L"--undoo", L"unknown option --undoo (did you mean --undo?)"},
        {L"--histroy", L"unknown option --histroy (did you mean --history?)"},
        {L"/verbose", L"unknown option /verbose (did you mean --verbose?)"},
        // A dash pasted from a document.
        {L"\u2013dry-run", L"unknown option \u2013dry-run (did you mean --dry-run?)"},
        {L"\u2014\u2014undo", L"unknown option \u2014\u2014undo (did you mean --undo?)"},
        {L"-x", L"unknown option -x"},
        {L"--frobnicate", L"unknown option --frobnicate"},
        {L"---", L"unknown option ---"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnknownOptionProblem(c.argument), c.problem);
    }
}

TEST(LooksLikeOption, ASlashWordIsAPathOnlyWhereOneStands)
{
    // "/word" is a path where the system finds one (Windows: in the current drive's root; Wine:
    // in the Unix root, its drive Z:), else an option.
    std::wstring standing;
    // Takes the first of the three root folders that the running system has; the assertion below
    // fails outright if it has none of them.
    for (const wchar_t* candidate : {L"/Windows", L"/tmp", L"/Users"}) {
        if (standing.empty() && GetFileAttributesW(candidate) != INVALID_FILE_ATTRIBUTES) {
            standing = candidate;
        }
    }
    ASSERT_FALSE(standing.empty());
    // A slash word that names an existing folder is a path. An unknown single slash word is an
    // option, but once a second component follows it is a path whether or not it exists. A bare
    // "-" is no option, while "-x" is one.
    EXPECT_FALSE(LooksLikeOption(standing));
    EXPECT_TRUE(LooksLikeOption(L"/qm-no-such-folder"));
    EXPECT_FALSE(LooksLikeOption(L"/qm-no-such-folder/x.txt"));
    EXPECT_FALSE(LooksLikeOption(L"-"));
    EXPECT_TRUE(LooksLikeOption(L"-x"));
}

TEST(ParseRenameRequest, JournalsAreNamedByTheirFullPaths)
{
    std::array<wchar_t, MAX_PATH> current{};
    // GetCurrentDirectoryW returns the length without the terminator, which gives the folder its
    // exact size.
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    std::wstring folder(current.data(), length);
    // Only a drive root such as "C:\" already ends in a backslash. So "C:\work" becomes "C:\work\"
    // and "C:\" stays as it is, and the journal name is never joined with a doubled separator.
    folder += folder.back() == L'\\' ? L"" : L"\\";
    // A relative journal after "--undo" is made absolute against the current folder. Undo names a
    // journal to read but fills no ownJournal of its own.
    const RenameRequest undo = ParseRenameRequest({L"--undo", L"j.journal"});
    EXPECT_EQ(undo.journal, folder + L"j.journal");
    EXPECT_TRUE(undo.ownJournal.file.empty());
    // "--journal" fills ownJournal instead, and "sub\..\new.journal" collapses to new.journal
    // directly in the current folder.
    const RenameRequest rename = ParseRenameRequest({L"--journal", L"sub\\..\\new.journal", L"C:\\a.txt"});
    EXPECT_EQ(rename.ownJournal.file, folder + L"new.journal");
    // "--recover" without a journal leaves the field empty rather than resolving anything.
    EXPECT_TRUE(ParseRenameRequest({L"--recover"}).journal.empty());
    // One spelling, as a journal records the path of the journal it undoes.
    EXPECT_EQ(ParseRenameRequest({L"--undo", L"\\\\?\\C:\\x\\j.journal"}).journal, L"C:\\x\\j.journal");
    // The "\\?\" and "\\.\" prefixes both reduce to the plain drive spelling, so one journal path
    // compares equal however it was typed.
    EXPECT_EQ(ParseRenameRequest({L"--recover", L"\\\\.\\C:\\x\\j.journal"}).journal, L"C:\\x\\j.journal");
    // A device name given as the journal, or a pipe given as a journal to write, sets a problem
    // instead of a path.
    EXPECT_FALSE(ParseRenameRequest({L"--undo", L"CON"}).problem.empty());
    EXPECT_FALSE(ParseRenameRequest({L"--journal", L"\\\\.\\pipe\\j", L"C:\\a.txt"}).problem.empty());
}

TEST(ParseRenameRequest, ARelativePathAfterTheEndOfOptionsIsResolved)
{
    std::array<wchar_t, MAX_PATH> current{};
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    const std::wstring folder(current.data(), length);
    // After "--", a relative argument that looks like an option is still a path and is resolved
    // against the current folder. The expected path below uses the same one-backslash joining as
    // the journal check above.
    const RenameRequest request = ParseRenameRequest({L"--", L"--odd name"});
    EXPECT_EQ(request.action, Action::Rename);
    EXPECT_EQ(request.paths, PathList{(folder.back() == L'\\' ? folder : folder + L"\\") + L"--odd name"});
}

// Each command line includes the program name, which SplitArguments drops even when it is quoted
// and contains spaces.
TEST(SplitArguments, AQuoteOnlyQuotesAndABackslashStaysABackslash)
{
    const struct {
        std::wstring commandLine;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {L"QuillmossRename", {}},
        {L"\"C:\\Program Files\\QuillmossRename.exe\" a  b\tc", {L"a", L"b", L"c"}},
        {L"QuillmossRename \"C:\\My Photos\\\" --dry-run", {L"C:\\My Photos\\", L"--dry-run"}},
        {L"QuillmossRename C:\\a\\\\ \"\" x\"y z\"", {L"C:\\a\\\\", L"", L"xy z"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitArguments(c.commandLine), c.arguments) << ToUtf8(c.commandLine);
    }
}

TEST(RunGuarded, AnEscapedExceptionIsOneLineAndItsOwnExitCode)
{
    // A temporary stream stands in for the error output, so the lines RunGuarded writes can be
    // read back.
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    // Any escaped exception, std or not, maps to internalErrorExitCode. A normal return value
    // passes through unchanged, and the text read back shows it writes nothing.
    EXPECT_EQ(RunGuarded([]() -> int { throw std::bad_alloc(); }, errors), internalErrorExitCode);
    EXPECT_EQ(RunGuarded([]() -> int { throw 42; }, errors), internalErrorExitCode);
    EXPECT_EQ(RunGuarded([] { return 3; }, errors), 3);
    // Writing left the position at the end, so it is rewound before reading; at most 255 bytes are
    // read, which leaves the array's final zero in place.
    std::rewind(errors);
    std::array<char, 256> text{};
    const std::size_t read = std::fread(text.data(), 1, text.size() - 1, errors);
    // A std::tmpfile stream is removed when it is closed, so nothing is left behind.
    std::fclose(errors);
    // A std::exception is reported by its own text and anything else as "unknown exception", one
    // line each with the program prefix.
    EXPECT_EQ(std::string(text.data(), read), "QuillmossRename: internal error: std::bad_alloc\n"
                                              "QuillmossRename: internal error: unknown exception\n");
}

TEST(SummaryLine, OneLineWithTheMessageEscaped)
{
    OperationResult result;
    // The last two arguments become succeeded and failed, and the status and operation are printed
    // as their numbers followed by the status name.
    SetOperationResult(result, SomeFilesFailed, FilesRename, L"1 files failed to rename.", 2, 1);
    EXPECT_EQ(SummaryLine(result),
              "status=3 SomeFilesFailed operation=12 succeeded=2 failed=1 message=\"1 files failed to rename.\"");
    // A newline inside the message becomes the two characters \n and each quote becomes \", so the
    // summary stays on one line and the message stays one quoted value.
    SetOperationResult(result, FilesOpen, FilesRename, L"Some of the files are open.\nCan't complete \"it\".", 0, 4);
    EXPECT_EQ(SummaryLine(result), "status=4 FilesOpen operation=12 succeeded=0 failed=4 "
                                   "message=\"Some of the files are open.\\nCan't complete \\\"it\\\".\"");
}

// Runs the built QuillmossRename.exe as a child process against files the fixture creates in its
// own folder.
class RenameFrontTest : public RenameFixture {
protected:
    static ProcessRun RunFront(const std::wstring& arguments)
    {
        const std::wstring program = ProgramFolder() + L"\\QuillmossRename.exe";
        // The command line starts with the quoted program path because the child drops its first
        // argument as the program name; unlike the later RunProcess calls, no working folder is
        // given.
        return RunProcess(program, Quoted(program) + L" " + arguments);
    }
};

TEST_F(RenameFrontTest, ListFilesAreUtf8WithBlankLinesSkipped)
{
    const std::wstring list = At(L"list.txt");
    // After the byte-order mark, CRLF and LF both end a line. The empty line and the spaces-only
    // line are skipped, the space inside a name is kept, and a final line without a newline still
    // counts.
    WriteFileBytes(list, "\xEF\xBB\xBF" "C:\\a.txt\r\n\r\n  \nC:\\caf\xC3\xA9 \xE2\x82\xAC.txt\nC:\\last");
    PathList paths;
    std::wstring problem;
    ASSERT_TRUE(ReadPathListFile(list, paths, problem));
    EXPECT_EQ(paths, (PathList{L"C:\\a.txt", L"C:\\caf\u00e9 \u20ac.txt", L"C:\\last"}));

    // Marked as UTF-8, bytes that are not are an error that names their line.
    WriteFileBytes(list, "\xEF\xBB\xBF" "C:\\good.txt\r\nC:\\bad \xC3(.txt\n");
    // Cleared so that the failing read is checked on its own and not against paths left over from
    // the read before.
    paths.clear();
    EXPECT_FALSE(ReadPathListFile(list, paths, problem));
    // ReadPathListFile returns false and the problem names both the list and the 1-based line
    // whose bytes fail.
    EXPECT_EQ(problem, L"the list " + list + L" is not text: line 2 is not UTF-8");
}

TEST_F(RenameFrontTest, ListsAsPeopleMakeThem)
{
    // Explorer's "Copy as path" quotes every line.
    const std::wstring list = At(L"list.txt");
    // Made for real, because the code-page readings below are judged by whether the file they name
    // exists.
    const std::wstring cafe = Make(L"caf\u00e9 \u00fc.txt");
    // Explorer-style quotes are removed and the spaces around a quoted line are trimmed. A line
    // holding only "" is skipped rather than read as an empty path.
    WriteFileBytes(list, ToUtf8(L"\"" + cafe + L"\"\r\n  \"C:\\x y.txt\"  \r\n\"\"\r\n"));
    PathList paths;
    std::wstring problem;
    ASSERT_TRUE(ReadPathListFile(list, paths, problem)) << ToUtf8(problem);
    EXPECT_EQ(paths, (PathList{cafe, L"C:\\x y.txt"}));

    // "dir /b /s > list.txt" makes the list before it lists the folder: the list names itself and
    // is left out.
    WriteFileBytes(list, ToUtf8(cafe + L"\r\n" + list + L"\r\n"));
    paths.clear();
    bool namedItself = false;
    // The optional out-flag reports that the list named itself, and the list's own path is dropped
    // from the paths.
    ASSERT_TRUE(ReadPathListFile(list, paths, problem, &namedItself));
    EXPECT_EQ(paths, PathList{cafe});
    EXPECT_TRUE(namedItself);

    // Without a byte-order mark and not UTF-8: written in a code page of the system's, "dir >" the
    // console's (OEM) one, an editor's "ANSI" the other. Either reads back as the file it names.
    for (const UINT codePage : {GetOEMCP(), GetACP()}) {
        BOOL lossy = FALSE;
        // Four bytes per unit plus two is room enough for any code page; the string is cut down to
        // the real length once it is converted.
        std::string bytes(cafe.size() * 4 + 2, '\0');
        const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, cafe.c_str(), static_cast<int>(cafe.size()),
                                               bytes.data(), static_cast<int>(bytes.size()), nullptr, &lossy);
        // A code page that cannot spell the name exactly is skipped. WC_NO_BEST_FIT_CHARS together
        // with the lossy flag catches a substituted character, and a zero length catches a failed
        // conversion.
        if (length <= 0 || lossy) {
            continue;
        }
        bytes.resize(static_cast<std::size_t>(length));
        WriteFileBytes(list, bytes + "\r\n");
        paths.clear();
        ASSERT_TRUE(ReadPathListFile(list, paths, problem)) << ToUtf8(problem) << " code page " << codePage;
        EXPECT_EQ(paths, PathList{cafe}) << "code page " << codePage;
    }

    // Bytes that the two code pages read as two files that both exist are no guess to make.
    const std::string byte = "\xE9";
    std::wstring readings[2];
    for (int k = 0; k < 2; ++k) {
        wchar_t unit = 0;
        // The single byte must decode to exactly one unit in each code page, so each reading is a
        // one-character name plus ".txt".
        ASSERT_EQ(MultiByteToWideChar(k == 0 ? GetOEMCP() : GetACP(), 0, byte.data(), 1, &unit, 1), 1);
        readings[k] = At(std::wstring(1, unit) + L".txt");
    }
    // The check means something only if the two code pages read the byte differently.
    ASSERT_NE(readings[0], readings[1]);
    Make(NameOf(readings[0]));
    Make(NameOf(readings[1]));
    // The byte alone is not valid UTF-8 and the list has no mark, so the reader falls back to code
    // pages. Because both readings exist, it must refuse rather than pick one.
    WriteFileBytes(list, ToUtf8(folder) + "\\" + byte + ".txt\r\n");
    paths.clear();
    EXPECT_FALSE(ReadPathListFile(list, paths, problem));
    EXPECT_NE(problem.find(L"read it as naming different files that both exist"), std::wstring::npos)
        << ToUtf8(problem);
}

TEST_F(RenameFrontTest, ListFilesInUtf16NeedTheirByteOrderMark)
{
    const std::wstring list = At(L"list.txt");
    // On Windows wchar_t is 16 bits, so the character outside the BMP occupies two units; the list
    // also mixes CRLF, an empty line and a bare LF.
    const std::wstring text = L"C:\\caf\u00e9.txt\r\n\r\nC:\\\U0001F600\n";
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    std::string unmarked;
    for (const wchar_t unit : text) {
        // Each unit is split into its low and high byte, little-endian after FF FE and big-endian
        // after FE FF; the unmarked copy uses little-endian order with no mark.
        little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
        unmarked += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    }
    for (const std::string& bytes : {little, big}) {
        WriteFileBytes(list, bytes);
        PathList paths;
        std::wstring problem;
        // Both byte orders must read back as the same two paths, with the surrogate pair joined
        // and the empty line skipped.
        ASSERT_TRUE(ReadPathListFile(list, paths, problem)) << ToUtf8(problem);
        EXPECT_EQ(paths, (PathList{L"C:\\caf\u00e9.txt", L"C:\\\U0001F600"}));
    }

    WriteFileBytes(list, unmarked);
    PathList paths;
    std::wstring problem;
    // Without a mark, UTF-16 text is refused rather than guessed at. The problem mentions NUL,
    // which is what the zero bytes of ASCII units look like, and no path is kept.
    EXPECT_FALSE(ReadPathListFile(list, paths, problem));
    EXPECT_TRUE(paths.empty());
    EXPECT_NE(problem.find(L"NUL"), std::wstring::npos) << ToUtf8(problem);
}

TEST_F(RenameFrontTest, RenamesAndReportsTheOutcome)
{
    const std::wstring a = Make(L"first.TXT");
    const std::wstring b = Make(L"second");
    // The missing file in the middle takes no letter, so "first.TXT" becomes A.txt (extension
    // lowercased) and "second" becomes B. One failure out of three gives exit code 3, the
    // SomeFilesFailed status.
    const ProcessRun run = RunFront(Quoted(a) + L" " + Quoted(At(L"missing")) + L" " + Quoted(b));
    EXPECT_EQ(run.exitCode, 3u);
    // The journal it wrote, and the command that undoes the batch, before the summary.
    const std::string prefix = "QuillmossRename: journal ";
    // The journal path is whatever lies between the fixed prefix and the first "; ". Both ends are
    // asserted before the substring is taken, so an unexpected error text fails cleanly.
    const std::size_t pathEnd = run.standardError.find("; ");
    ASSERT_EQ(run.standardError.rfind(prefix, 0), 0u) << run.standardError;
    ASSERT_NE(pathEnd, std::string::npos) << run.standardError;
    const std::string journal = run.standardError.substr(prefix.size(), pathEnd - prefix.size());
    // The whole error stream must be exactly two CRLF lines: the journal line with its undo
    // command, then the summary.
    EXPECT_EQ(run.standardError, prefix + journal + "; to undo this batch, run: QuillmossRename --undo \"" + journal +
                                     "\"\r\nstatus=3 SomeFilesFailed operation=12 succeeded=2 failed=1 message=\"1 files "
                                     "failed to rename.\"\r\n");
    // Without "--journal", the journal goes into the default journal folder and starts with its
    // header line.
    EXPECT_EQ(FolderOf(FromUtf8(journal)), DefaultJournalFolder());
    EXPECT_EQ(ReadFileBytes(FromUtf8(journal)).rfind("Quillmoss rename journal\t1\n", 0), 0u);
    // The engine's own numbered failure lines go to standard output, not to the error stream.
    EXPECT_NE(run.standardOutput.find("1. File doesn't exist: " + ToUtf8(At(L"missing")) + "\r\n"), std::string::npos);
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"B"}));
}

TEST_F(RenameFrontTest, ReadsThePathsFromAList)
{
    Make(L"\u00e9t\u00e9.Txt");
    Make(L"two");
    WriteFileBytes(At(L"paths.lst"), ToUtf8(At(L"\u00e9t\u00e9.Txt") + L"\r\n\r\n" + At(L"two") + L"\r\n"));
    // Paths come from the list file alone. Its empty line is skipped, and the list itself is not
    // renamed because it is not named in it.
    const ProcessRun run = RunFront(L"--list " + Quoted(At(L"paths.lst")));
    EXPECT_EQ(run.exitCode, 0u);
    // LastLine splits on '\n', so the CR of the CRLF ending stays on the line.
    EXPECT_EQ(LastLine(run.standardError), "status=0 Succeeded operation=12 succeeded=2 failed=0 message=\"\"\r");
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"B", L"paths.lst"}));
}

TEST_F(RenameFrontTest, ADryRunTellsWithoutTouchingAnything)
{
    const std::wstring b = Make(L"b.TXT");
    const std::wstring a = Make(L"A.txt");
    Make(L"C.jpg", "outside");
    const std::wstring pic = Make(L"pic.JPG");
    const ProcessRun run =
        RunFront(L"--dry-run " + Quoted(b) + L" " + Quoted(At(L"gone")) + L" " + Quoted(a) + L" " + Quoted(pic));
    EXPECT_EQ(run.exitCode, 0u);
    // Each rename is printed as "old -> new", and "missing:" and "taken:" lines appear in order.
    // A.txt may go to B.txt even though b.TXT is headed for A.txt. The prediction ends with both
    // outcomes: after Yes 3 succeed and 1 fails, after No all 4 count as failed with status 6. A
    // dry run exits 0 whatever it predicts.
    EXPECT_EQ(run.standardOutput, ToUtf8(b) + " -> " + ToUtf8(At(L"A.txt")) + "\r\n" + "missing: " +
                                      ToUtf8(At(L"gone")) + "\r\n" + ToUtf8(a) + " -> " + ToUtf8(At(L"B.txt")) +
                                      "\r\n" + ToUtf8(pic) + " -> " + ToUtf8(At(L"C.jpg")) + "\r\n" + "taken: " +
                                      ToUtf8(At(L"C.jpg")) + "\r\n" +
                                      "would ask once; after Yes: status=3 SomeFilesFailed operation=12 succeeded=3 "
                                      "failed=1 message=\"1 files failed to rename.\"\r\n"
                                      "after No: status=6 UserDeclined operation=12 succeeded=0 failed=4 message=\"\"\r\n");
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"C.jpg", L"b.TXT", L"pic.JPG"}));
    // Make writes a file's own name as its content by default, so this content shows A.txt was
    // never touched.
    EXPECT_EQ(ReadFileBytes(a), "A.txt");
}

TEST_F(RenameFrontTest, ADryRunFollowsTheRulesOfTheRun)
{
    // A file listed after its folder is gone with it; the folder takes its file along; a file
    // held open stops everything.
    const std::wstring inner = Make(L"X\\f.txt");
    const std::wstring x = At(L"X");
    const std::wstring dotted = Make(L"a.b\\file");
    // The first argument spells the inner file with a forward slash and the third with
    // backslashes. The third is therefore a second listing of a file already moved with X.
    const ProcessRun run = RunFront(L"--dry-run " + Quoted(At(L"X/f.txt")) + L" " + Quoted(x) + L" " + Quoted(inner) +
                                    L" " + Quoted(dotted));
    EXPECT_EQ(run.exitCode, 0u);
    // The moved file is reported under the new name of its folder. Its second spelling is
    // "missing" and takes no letter. The name "a.b\file" is refused because the only dot is in a
    // folder name. That gives succeeded=2 and failed=2.
    EXPECT_EQ(run.standardOutput, ToUtf8(inner) + " -> " + ToUtf8(At(L"B\\A.txt")) + "\r\n" + ToUtf8(x) + " -> " +
                                      ToUtf8(At(L"B")) + "\r\nmissing: " + ToUtf8(inner) + "\r\nrefused: " +
                                      ToUtf8(dotted) + " (its extension lies in a folder name)\r\n" +
                                      "would end: status=3 SomeFilesFailed operation=12 succeeded=2 failed=2 "
                                      "message=\"2 files failed to rename.\"\r\n");

    // Share mode 0 stops any other open of the file while the handle lives, which is until the end
    // of the check.
    const UniqueHandle held(
        CreateFileW(inner.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const ProcessRun open = RunFront(L"--dry-run " + Quoted(dotted) + L" " + Quoted(inner));
    // An open file outweighs everything else. It is reported as "open:", every path counts as
    // failed, and the message's newline is escaped as in SummaryLine.
    EXPECT_EQ(open.standardOutput, "open: " + ToUtf8(inner) + "\r\n" +
                                       "would end: status=4 FilesOpen operation=12 succeeded=0 failed=2 "
                                       "message=\"Some of the files are open.\\nCan't complete rename operation.\"\r\n");
}

// Every file below `root` with its content, as "relative path=content" lines, folders as "path\".
std::string Tree(const std::wstring& root, const std::wstring& relative = L"")
{
    std::string tree;
    // The listing is taken in ListFolder's order, which the expected trees below depend on. A
    // folder line "path\" is followed at once by its contents, recursively.
    for (const std::wstring& name : ListFolder(relative.empty() ? root : root + L"\\" + relative)) {
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        // Every file the batch checks was made with its original relative path as its content, so
        // "new=old" shows where each one ended up.
        tree += IsFolder(root + L"\\" + path) ? ToUtf8(path) + "\\\n" + Tree(root, path)
                                               : ToUtf8(path) + "=" + ReadFileBytes(root + L"\\" + path) + "\n";
    }
    return tree;
}

TEST_F(RenameFrontTest, BatchShapesEndWhereTheDryRunSaysWithTheJournalOn)
{
    // Each shape is both the case's description and the name of its own folder under the fixture,
    // so cases cannot see each other's files.
    const struct {
        const char* shape;
        std::vector<std::wstring> files;
        std::vector<std::wstring> batch;
        // The dry run's lines, "@" standing for the case's folder.
        std::string lines;
        // The exit code and final tree belong to the real run, which keeps the journal on by
        // default; the lines belong to the dry run before it.
        DWORD exitCode;
        std::string tree;
    } cases[] = {
        // The extension is the one of the name the file was given by, not of the temporary name
        // its folder moved aside under.
        {"a file with no dot before its folder",
         {L"D\\X\\notes"},
         {L"D\\X\\notes", L"D\\X"},
         "@\\D\\X\\notes -> @\\D\\B\\A\n@\\D\\X -> @\\D\\B\n",
         0,
         "D\\\nD\\B\\\nD\\B\\A=D\\X\\notes\n"},
        {"a folder with no dot before the folder that holds it",
         {L"D\\P\\Q\\f.txt"},
         {L"D\\P\\Q", L"D\\P"},
         "@\\D\\P\\Q -> @\\D\\B\\A\n@\\D\\P -> @\\D\\B\n",
         0,
         "D\\\nD\\B\\\nD\\B\\A\\\nD\\B\\A\\f.txt=D\\P\\Q\\f.txt\n"},
        // F\A keeps its name (a folder holding a file of the batch stands at its new path F\C), so
        // report, whose new name is A, keeps its own.
        {"a file that keeps its name keeps it from another",
         {L"F\\report", L"F\\C\\y", L"F\\A"},
         {L"F\\report", L"F\\C\\y", L"F\\A"},
         "refused: @\\F\\report (a file that keeps its name holds its new path)\n@\\F\\C\\y -> @\\F\\C\\B\n"
         "refused: @\\F\\A (a folder holding files of the batch stands at its new path)\n",
         3,
         "F\\\nF\\A=F\\A\nF\\C\\\nF\\C\\B=F\\C\\y\nF\\report=F\\report\n"},
        // As "dir /b /s" lists them: each folder before what it holds. The letters follow the list;
        // what a folder holds is renamed where the folder took it.
        {"a folder before its contents",
         {L"D\\x.txt", L"D\\E\\y.jpg", L"f.txt"},
         {L"D", L"D\\E", L"D\\E\\y.jpg", L"D\\x.txt", L"f.txt"},
         "@\\D -> @\\A\n@\\D\\E -> @\\A\\B\n@\\D\\E\\y.jpg -> @\\A\\B\\C.jpg\n@\\D\\x.txt -> @\\A\\D.txt\n"
         "@\\f.txt -> @\\E.txt\n",
         0,
         "A\\\nA\\B\\\nA\\B\\C.jpg=D\\E\\y.jpg\nA\\D.txt=D\\x.txt\nE.txt=f.txt\n"},
        // A file inside stands at a new path of the batch: the folder's contents are outside no more.
        {"a folder before its contents, one of them at a new path",
         {L"P\\B.txt", L"P\\a.txt"},
         {L"P", L"P\\a.txt", L"P\\B.txt"},
         "@\\P -> @\\A\n@\\P\\a.txt -> @\\A\\B.txt\n@\\P\\B.txt -> @\\A\\C.txt\n",
         0,
         "A\\\nA\\B.txt=P\\a.txt\nA\\C.txt=P\\B.txt\n"},
        // Listed twice, a folder's file is renamed once; a file outside the list keeps its name.
        {"a folder before its contents, a file listed twice",
         {L"Q\\k.txt", L"Q\\kept.txt"},
         {L"Q", L"Q\\k.txt", L"Q\\k.txt"},
         "@\\Q -> @\\A\n@\\Q\\k.txt -> @\\A\\B.txt\nmissing: @\\Q\\k.txt\n",
         3,
         "A\\\nA\\B.txt=Q\\k.txt\nA\\kept.txt=Q\\kept.txt\n"},
    };
    for (const auto& c : cases) {
        // A trailing backslash makes Make create a folder, which serves as the case's root.
        const std::wstring caseFolder = Make(FromUtf8(c.shape) + L"\\");
        std::wstring arguments;
        for (const std::wstring& file : c.files) {
            Make(FromUtf8(c.shape) + L"\\" + file, ToUtf8(file));
        }
        for (const std::wstring& path : c.batch) {
            arguments += L" " + Quoted(caseFolder + L"\\" + path);
        }
        std::string expected;
        // '@' becomes the case folder and '\n' becomes CRLF, the line ending the program writes.
        for (const char unit : std::string(c.lines)) {
            expected += unit == '@' ? ToUtf8(caseFolder) : unit == '\n' ? std::string("\r\n") : std::string(1, unit);
        }
        const ProcessRun dryRun = RunFront(L"--dry-run" + arguments);
        // Only the prefix is compared, so the dry run's closing prediction line is left out; the
        // real run below must then end exactly as that prediction said.
        EXPECT_EQ(dryRun.standardOutput.substr(0, expected.size()), expected) << c.shape;
        const ProcessRun run = RunFront(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.shape << run.standardOutput;
        EXPECT_EQ(Tree(caseFolder), c.tree) << c.shape << run.standardOutput;
    }
}

TEST_F(RenameFrontTest, AFileSpelledWithASlashFollowsItsFolder)
{
    // "X/f.txt" then "X": the file moves aside inside X, then X moves; both end renamed, nothing
    // left under a temporary name.
    Make(L"X\\f.txt");
    const ProcessRun run = RunFront(Quoted(At(L"X/f.txt")) + L" " + Quoted(At(L"X")));
    EXPECT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_EQ(LastLine(run.standardError), "status=0 Succeeded operation=12 succeeded=2 failed=0 message=\"\"\r");
    EXPECT_EQ(run.standardOutput.find("File left under a temporary name"), std::string::npos);
    // Nothing else is left in the fixture folder, so no temporary name survived. The file's
    // content confirms it is the one that started in X.
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"B"});
    EXPECT_EQ(ReadFileBytes(At(L"B\\A.txt")), "X\\f.txt");
}

TEST_F(RenameFrontTest, RelativePathsAndATrailingBackslashAsTyped)
{
    Make(L"one.txt");
    Make(L"Photos\\p.png");
    const std::wstring program = ProgramFolder() + L"\\QuillmossRename.exe";
    const ProcessRun run =
        RunProcess(program, Quoted(program) + L" one.txt \".\\Photos\\\"", folder);
    EXPECT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"A.txt", L"B"}));
    // The folder is renamed to B and the file inside keeps its own name, since only named paths
    // are renamed.
    EXPECT_EQ(ReadFileBytes(At(L"B\\p.png")), "Photos\\p.png");
}

TEST_F(RenameFrontTest, AShortNameForANameTheSystemWouldNotKeepIsRefusedByTheDryRunAndTheRun)
{
    // A folder "sp " made on the host, reached by its short name: the dry run and the run, with
    // and without a journal, refuse the command line alike and nothing moves.
    Make(L"sp\\g.txt");
    // The host's mv gives the folder a trailing space, which Windows path handling would strip.
    // The lambda confirms the folder now lists "sp " before anything continues.
    ASSERT_TRUE(
        RunHostCommand(L"/bin/mv", {L"--"}, {At(L"sp"), At(L"sp ")}, [&] { return FolderHolds(folder, {L"sp "}); }));
    const std::wstring shortFolder = ShortNameIn(folder, L"sp ");
    ASSERT_FALSE(shortFolder.empty());
    const std::wstring given = Quoted(At(shortFolder + L"\\g.txt"));
    // The dry run, the run with a journal and the run with "--no-journal" must all refuse with
    // exit code 2. Each names the problem on the error stream and prints nothing on standard
    // output.
    for (const std::wstring& arguments : {L"--dry-run " + given, given, L"--no-journal " + given}) {
        const ProcessRun run = RunFront(arguments);
        EXPECT_EQ(run.exitCode, 2u) << ToUtf8(arguments) << run.standardError;
        EXPECT_NE(run.standardError.find("cannot rename"), std::string::npos) << run.standardError;
        EXPECT_NE(run.standardError.find("would not keep as written"), std::string::npos) << run.standardError;
        EXPECT_EQ(run.standardOutput, "") << ToUtf8(arguments);
    }
    // Nor is a journal kept there: a recovery could not find it again by its path.
    const std::wstring kept = Make(L"kept.txt", "kept");
    // A journal placed in that folder is refused as well, and the file to rename keeps its
    // content.
    const ProcessRun run = RunFront(L"--journal " + Quoted(At(shortFolder + L"\\j.journal")) + L" " + Quoted(kept));
    EXPECT_EQ(run.exitCode, 2u) << run.standardError;
    EXPECT_NE(run.standardError.find("no folder can hold the journal"), std::string::npos) << run.standardError;
    EXPECT_EQ(ReadFileBytes(kept), "kept");
    // After every refused attempt, the one file inside the space-ended folder is still there under
    // its own name.
    EXPECT_EQ(ListFolder(At(L"sp ")), std::vector<std::wstring>{L"g.txt"});
}

TEST_F(RenameFrontTest, AMistypedOptionMovesNothing)
{
    const std::wstring a = Make(L"x.txt");
    const std::wstring b = Make(L"y.txt");
    for (const std::wstring option :
         {L"/dry-run", L"-dry-run", L"/n", L"-n", L"--dryrun", L"/verbose", L"\u2013dry-run", L"\u2212n"}) {
        const ProcessRun run = RunFront(option + L" " + Quoted(a) + L" " + Quoted(b));
        EXPECT_EQ(run.exitCode, 2u) << ToUtf8(option);
        // The first error line must be exactly the program prefix plus UnknownOptionProblem's
        // text. Its CR remains because the line is cut at '\n'.
        EXPECT_EQ(run.standardError.substr(0, run.standardError.find('\n')),
                  "QuillmossRename: " + ToUtf8(UnknownOptionProblem(option)) + "\r")
            << run.standardError;
        EXPECT_EQ(run.standardOutput, "");
        // Both files are untouched after every attempt, so the refusal comes before any rename.
        EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"x.txt", L"y.txt"})) << ToUtf8(option);
    }
}

TEST_F(RenameFrontTest, WildcardsAreExpandedAsWindowsProgramsDo)
{
    for (const wchar_t* name : {L"photo 10.jpg", L"photo 2.jpg", L"Photo 1.JPG", L"notes.txt", L"Sub\\in.jpg",
                                L"long picture.jpeg"}) {
        Make(name);
    }
    const std::wstring hidden = Make(L"hidden.jpg");
    // Hidden on purpose, to show that patterns leave it out while a direct name still takes it.
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::wstring program = ProgramFolder() + L"\\QuillmossRename.exe";
    const auto dryRun = [&](const std::wstring& arguments) {
        // Runs in the fixture folder so that the patterns and names resolve relative to it.
        return RunProcess(program, Quoted(program) + L" --dry-run " + arguments, folder);
    };
    // In Explorer's order (numbers by their value), hidden files left out; a pattern may match a
    // name by its short name, as "*.jpe" matches "long picture.jpeg" (LONG~ABC.JPE).
    const ProcessRun photos = dryRun(L"*.jpg Sub\\*.jp? *.jpe");
    EXPECT_EQ(photos.exitCode, 0u) << photos.standardError;
    // Names sort without regard to case and with numbers by value, so 1, 2, 10. Letters run on
    // across all patterns, A to E. Each file keeps its own extension, lowercased.
    EXPECT_EQ(photos.standardOutput, ToUtf8(At(L"Photo 1.JPG")) + " -> " + ToUtf8(At(L"A.jpg")) + "\r\n" +
                                         ToUtf8(At(L"photo 2.jpg")) + " -> " + ToUtf8(At(L"B.jpg")) + "\r\n" +
                                         ToUtf8(At(L"photo 10.jpg")) + " -> " + ToUtf8(At(L"C.jpg")) + "\r\n" +
                                         ToUtf8(At(L"Sub\\in.jpg")) + " -> " + ToUtf8(At(L"Sub\\D.jpg")) + "\r\n" +
                                         ToUtf8(At(L"long picture.jpeg")) + " -> " + ToUtf8(At(L"E.jpeg")) + "\r\n" +
                                         "would end: status=0 Succeeded operation=12 succeeded=5 failed=0 message=\"\"\r\n");
    // Named, a hidden file is renamed like any other.
    const ProcessRun named = dryRun(L"hidden.jpg");
    EXPECT_EQ(named.standardOutput.rfind(ToUtf8(hidden) + " -> " + ToUtf8(At(L"A.jpg")) + "\r\n", 0), 0u)
        << named.standardOutput;

    // A pattern that matches nothing, or a wildcard in a folder's name, is bad usage: nothing moves.
    const auto before = ListFolder(folder);
    for (const std::wstring& pattern : {std::wstring(L"*.png"), std::wstring(L"S*\\in.jpg")}) {
        // Here "notes.txt" is a good path, yet the bad pattern refuses the whole command line with
        // exit code 2.
        const ProcessRun refused = RunProcess(program, Quoted(program) + L" notes.txt " + pattern, folder);
        EXPECT_EQ(refused.exitCode, 2u) << ToUtf8(pattern);
        EXPECT_EQ(refused.standardError.substr(0, refused.standardError.find('\n')),
                  "QuillmossRename: " +
                      (pattern == L"*.png" ? std::string("nothing matches *.png")
                                           : "wildcards (* and ?) are expanded in the last name of a path only: " +
                                                 ToUtf8(pattern)) +
                      "\r");
    }
    // The listing before and after must match exactly, so no refused run moved anything.
    EXPECT_EQ(ListFolder(folder), before);
}

TEST(HasWildcards, AQuestionMarkOfALongPathPrefixIsNone)
{
    // The question mark of a "\\?\" prefix, in either slash style, is not a wildcard; one later in
    // the path still is.
    EXPECT_FALSE(HasWildcards(L"\\\\?\\C:\\x\\a.txt"));
    EXPECT_FALSE(HasWildcards(L"//?/C:/x/a.txt"));
    EXPECT_TRUE(HasWildcards(L"//?/C:/x/*.txt"));
    EXPECT_TRUE(HasWildcards(L"C:\\x\\a?.txt"));
    EXPECT_FALSE(HasWildcards(L"C:\\x\\a.txt"));
}

TEST_F(RenameFrontTest, VerboseSaysWhereEachFileWentAsTheDryRunSaid)
{
    Make(L"D\\x.txt");
    Make(L"b.txt");
    // D is listed before its file. The file "gone" does not exist, so the real run exits 3.
    const std::wstring arguments = Quoted(At(L"D")) + L" " + Quoted(At(L"D\\x.txt")) + L" " + Quoted(At(L"gone")) +
                                   L" " + Quoted(At(L"b.txt"));
    const ProcessRun dryRun = RunFront(L"--dry-run " + arguments);
    std::string predicted;
    // Keeps only the dry run's "old -> new" lines, each with its CRLF, in the order the dry run
    // printed them.
    for (std::size_t start = 0; start < dryRun.standardOutput.size();) {
        const std::size_t end = dryRun.standardOutput.find('\n', start) + 1;
        const std::string line = dryRun.standardOutput.substr(start, end - start);
        if (line.find(" -> ") != std::string::npos) {
            predicted += line;
        }
        start = end;
    }
    const ProcessRun run = RunFront(L"--verbose " + arguments);
    EXPECT_EQ(run.exitCode, 3u);
    // In the order the files moved: what a folder holds before the folder.
    const std::size_t contents = predicted.find('\n') + 1;
    const std::size_t rest = predicted.find('\n', contents) + 1;
    const std::string moved =
        predicted.substr(contents, rest - contents) + predicted.substr(0, contents) + predicted.substr(rest);
    EXPECT_EQ(run.standardError.substr(0, moved.size()), moved) << run.standardError;
    // The three verbose lines open the error stream, and two more lines follow them, five in all.
    EXPECT_EQ(CountLines(run.standardError), 5u) << run.standardError;
    // The engine's own lines stay as they were.
    EXPECT_EQ(run.standardOutput.find(" -> "), std::string::npos);
}

TEST_F(RenameFrontTest, AFileOpenElsewhereIsNamed)
{
    const std::wstring free = Make(L"free.txt");
    const std::wstring held = Make(L"held.txt");
    // Opened with share mode 0, so the child cannot rename it while this handle lives.
    const UniqueHandle open(
        CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const ProcessRun run = RunFront(Quoted(free) + L" " + Quoted(held));
    // Exit 4 is the FilesOpen status. The error line names the held file, and the unheld free.txt
    // is not renamed either.
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_NE(run.standardError.find("QuillmossRename: " + ToUtf8(held) +
                                     " is open in another program; nothing was renamed: close it and run this again\r\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"free.txt", L"held.txt"}));
}

TEST_F(RenameFrontTest, BadUsageExitsWithTwo)
{
    const std::wstring kept = Make(L"kept.txt");
    // Covers no arguments, an unknown option, a missing list, a drive root and an empty argument.
    // Each gets exit code 2, a prefixed first line, the usage text on the error stream, and
    // nothing on standard output.
    for (const std::wstring& arguments :
         {std::wstring(), std::wstring(L"--bogus"), L"--list " + Quoted(At(L"no such list")),
          Quoted(kept) + L" C:\\", Quoted(kept) + L" \"\""}) {
        const ProcessRun run = RunFront(arguments);
        EXPECT_EQ(run.exitCode, 2u) << ToUtf8(arguments);
        EXPECT_EQ(run.standardError.rfind("QuillmossRename: ", 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find("Usage: QuillmossRename"), std::string::npos);
        EXPECT_EQ(run.standardOutput, "");
    }
    EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"kept.txt"});
    // The refused root is quoted in the error text, so a path with spaces or a trailing backslash
    // stays readable.
    EXPECT_NE(RunFront(Quoted(kept) + L" C:\\").standardError.find("cannot rename \"C:\\\""), std::string::npos);
    for (const wchar_t* option : {L"--help", L"-h", L"-?", L"/?"}) {
        const ProcessRun help = RunFront(option);
        // Every help spelling exits 0 and prints the usage at the very start of standard output.
        EXPECT_EQ(help.exitCode, 0u);
        EXPECT_EQ(help.standardOutput.rfind("Usage: QuillmossRename", 0), 0u) << ToUtf8(option);
    }
}

} // namespace
