// The journal of a batch, --undo and --recover, through the real QuillmossRename.exe: undone after
// every kind of ending, recovered from journals cut short or planted, and exact names kept.
#include <windows.h>

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"
#include "rename/journal/IdentityLookup.h"
#include "rename/journal/JournalFolder.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalRules.h"
#include "support/MessageBoxAnswerer.h"
#include "tests/bulkrename/JournalProgram.h"

namespace {

TEST(JournalText, WritesEveryNameExactlyAndReadsItBack)
{
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"C:\\plain\\a.txt", "C:\\plain\\a.txt"},
        {L"caf\u00e9 \u20ac", "caf\xC3\xA9 \xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"\uFFFE\uFFFF", "\xEF\xBF\xBE\xEF\xBF\xBF"},
        // Lone surrogates, which a Windows name may hold: written as their three bytes.
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xED\xA0\x80x"},
        {L"x" + std::wstring(1, static_cast<wchar_t>(0xDFFF)), "x\xED\xBF\xBF"},
        {std::wstring{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JournalText(c.text), c.bytes);
        std::wstring back;
        EXPECT_TRUE(FromJournalText(c.bytes, back));
        EXPECT_EQ(back, c.text) << c.bytes;
    }
}

TEST(JournalText, RefusesBytesItNeverWrites)
{
    for (const std::string bytes : {"\x80", "\xC0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                                    "\xE0\x80\xAF", "a\xC3",
                                    // a pair of surrogates written as two halves
                                    "\xED\xA0\xBD\xED\xB8\x80"}) {
        std::wstring text;
        EXPECT_FALSE(FromJournalText(bytes, text)) << bytes;
    }
}

TEST(JournalRules, TakeFullPathsInTheOneSpellingOnly)
{
    const struct {
        std::wstring path;
        bool taken;
    } cases[] = {
        {L"C:\\a.txt", true},
        {L"c:\\Some folder\\a b.TXT", true},
        {L"\\\\server\\share\\a.txt", true},
        {L"C:\\del\u007fname", true},
        {L"C:\\", false},
        {L"C:a.txt", false},
        {L"\\\\server\\share", false},
        {L"\\\\?\\C:\\a.txt", false},
        {L"\\\\.\\C:\\a.txt", false},
        {L"\\\\?\\UNC\\server\\share\\a.txt", false},
        {L"C:\\x\\..\\a.txt", false},
        {L"C:\\x\\.\\a.txt", false},
        {L"C:\\x\\\\a.txt", false},
        {L"C:\\x\\", false},
        {L"C:/x/a.txt", false},
        {L"C:\\a.txt:stream", false},
        {L"C:\\a.txt.", false},
        {L"C:\\a.txt ", false},
        {L"C:\\a\u0001.txt", false},
        {L"C:\\a*.txt", false},
        {L"relative\\a.txt", false},
        // A last name the system takes for a device; a folder may have such a name.
        {L"C:\\x\\NUL.txt", false},
        {L"C:\\x\\con .txt", false},
        {L"C:\\x\\com1", false},
        {L"C:\\x\\Lpt9.tar.gz", false},
        {L"C:\\x\\console.txt", true},
        {L"C:\\x\\com10", true},
        {L"C:\\con\\a.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsJournalPath(c.path), c.taken) << Utf8(c.path);
    }
    // A temporary name may be asked for in a root, where a file of the root lies.
    for (const std::wstring folder : {L"C:", L"C:\\", L"\\\\server\\share", L"C:\\x", L"C:\\aux"}) {
        JournalStep step;
        step.kind = RenameObserver::Step::TemporaryName;
        step.from = folder;
        step.detail = "134414383194934275";
        EXPECT_EQ(BrokenRule(step), L"") << Utf8(folder);
    }
}

// Reads `entries` through `lookup`: each must get the identity its own open gives, and only a
// missing one none.
void ExpectEachIdentityAsItsOwnOpenGivesIt(IdentityLookup& lookup, KnownVolumes& volumes,
                                           const std::vector<std::wstring>& entries)
{
    lookup.Read(entries);
    for (const std::wstring& path : entries) {
        const std::string identity = FileIdentity(path, volumes);
        EXPECT_EQ(lookup.Identity(path), identity) << Utf8(path);
        EXPECT_EQ(identity.empty(), !PathExists(path)) << Utf8(path);
    }
}

TEST_F(JournalFrontTest, AFoldersQueryGivesEachEntryTheIdentityItsOwnOpenGives)
{
    Make(L"sub\\inner.txt");
    Make(L"folder.d\\");
    MakeFolderLink(At(L"link"), At(L"sub"));
    const std::wstring longName(200, L'n');
    const std::vector<std::wstring> entries = {
        Make(L"a.txt"), Make(L"B.Dat", "some bytes"), Make(L"\u00fc \u20ac.txt"), Make(longName), At(L"sub"),
        At(L"folder.d"), At(L"sub\\inner.txt"),
        // A link is asked about on its own; a missing entry has no identity either way.
        At(L"link"), At(L"missing.txt"), At(L"gone\\x.txt"),
        // Another case than the one stored.
        At(L"A.TXT")};
    KnownVolumes volumes;
    FolderSizes sizes;
    IdentityLookup lookup(volumes, sizes);
    ExpectEachIdentityAsItsOwnOpenGivesIt(lookup, volumes, entries);
}

TEST_F(JournalFrontTest, AFoldersQueryTellsApartNamesThatDifferInCaseOnly)
{
    // The host tells case apart: "Dir" and "DIR" are two folders, "t.txt" and "T.txt" two files,
    // and a link "data" stands beside a file "DATA". Only a host program can make them.
    const auto listed = [this](const std::wstring& in, std::vector<std::wstring> names) {
        return [this, in, names] { return FolderHolds(in.empty() ? folder : At(in), names); };
    };
    Make(L"sub\\inner.txt");
    ASSERT_TRUE(RunHostCommand(L"/bin/mkdir", {L"--"}, {At(L"Dir"), At(L"DIR")}, listed(L"", {L"Dir", L"DIR"})));
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/touch", {L"--"}, {At(L"Dir\\y.txt"), At(L"Dir\\x.txt")},
                               listed(L"Dir", {L"y.txt", L"x.txt"})));
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/touch", {L"--"}, {At(L"DIR\\y.txt")}, listed(L"DIR", {L"y.txt"})));
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/touch", {L"--"}, {At(L"t.txt"), At(L"T.txt"), At(L"DATA")},
                               listed(L"", {L"t.txt", L"T.txt", L"DATA"})));
    ASSERT_TRUE(MakeFolderLink(At(L"data"), At(L"sub")));
    const std::vector<std::wstring> entries = {At(L"Dir\\x.txt"), At(L"DIR\\y.txt"), At(L"t.txt"), At(L"T.txt"),
                                               At(L"data"), At(L"DATA")};
    KnownVolumes volumes;
    FolderSizes sizes;
    IdentityLookup lookup(volumes, sizes);
    ExpectEachIdentityAsItsOwnOpenGivesIt(lookup, volumes, entries);
    // Each twin is told by its own identity, not its twin's.
    EXPECT_NE(lookup.Identity(At(L"DIR\\y.txt")), FileIdentity(At(L"Dir\\y.txt"), volumes));
    EXPECT_NE(lookup.Identity(At(L"t.txt")), lookup.Identity(At(L"T.txt")));
    EXPECT_NE(lookup.Identity(At(L"data")), lookup.Identity(At(L"DATA")));
}

TEST_F(JournalFrontTest, AnUndoPutsBackABatchAndCanItselfBeUndone)
{
    Make(L"a.txt", "a");
    Make(L"b.doc", "b");
    Make(L"Sub\\c.TXT", "c");
    const auto before = Snapshot(folder);
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"a.txt", L"Sub\\c.TXT", L"Sub", L"b.doc"}).exitCode, 0u);
    const auto renamed = Snapshot(folder);
    EXPECT_EQ(renamed.count(L"A.txt"), 1u);
    EXPECT_EQ(renamed.count(L"C\\B.txt"), 1u);
    EXPECT_EQ(renamed.count(L"D.doc"), 1u);

    // The journal named in the long-path form: the undo records it in the one spelling.
    const std::wstring u1 = At(L"u1.journal");
    const ProcessRun undo = Run(L"--journal " + Quoted(u1) + L" --undo " + Quoted(L"\\\\?\\" + j1));
    EXPECT_EQ(undo.exitCode, 0u) << undo.standardOutput << undo.standardError;
    EXPECT_EQ(undo.standardError, "QuillmossRename: journal " + Utf8(u1) +
                                      "; to undo this undo, run: QuillmossRename --undo \"" + Utf8(u1) +
                                      "\"\nstatus=0 Succeeded operation=12 succeeded=4 failed=0 message=\"\"\n");
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    after.erase(L"u1.journal");
    EXPECT_EQ(after, before) << Describe(after);

    // The undo wrote a journal of its own: undoing it renames the files again.
    EXPECT_EQ(Run(L"--no-journal --undo " + Quoted(u1)).exitCode, 0u);
    auto again = Snapshot(folder);
    again.erase(L"u1.journal");
    EXPECT_EQ(again, renamed) << Describe(again);
}

TEST_F(JournalFrontTest, AnUndoTwiceInARowChangesNothingTheSecondTime)
{
    // a.txt only changes case (to A.txt): under either name the system finds it.
    Make(L"a.txt", "1");
    Make(L"two.txt", "2");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"a.txt", L"two.txt"}).exitCode, 0u);
    ASSERT_EQ(Run(L"--no-journal --undo " + Quoted(j1)).exitCode, 0u);
    const auto undone = Snapshot(folder);
    EXPECT_EQ(undone.at(L"a.txt"), "1");

    const ProcessRun second = Run(L"--undo " + Quoted(j1));
    EXPECT_EQ(second.exitCode, 0u) << second.standardOutput << second.standardError;
    EXPECT_EQ(second.standardOutput, "already at its old name: " + Utf8(At(L"a.txt")) + "\n" +
                                         "already at its old name: " + Utf8(At(L"two.txt")) + "\n");
    EXPECT_EQ(Snapshot(folder), undone);
}

TEST_F(JournalFrontTest, AnUndoAfterAPartlyFailedBatchPutsBackWhatWasRenamed)
{
    Make(L"x.txt", "x");
    Make(L"y.txt", "y");
    const auto before = Snapshot(folder);
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"x.txt", L"gone.txt", L"y.txt"}).exitCode, 3u);
    EXPECT_EQ(ReadFileBytes(At(L"B.txt")), "y");

    EXPECT_EQ(Run(L"--no-journal --undo " + Quoted(j1)).exitCode, 0u);
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);
}

TEST_F(JournalFrontTest, AnUndoAfterYesNamesWhatStaysInTheRecycleBin)
{
    Make(L"Sub\\q.txt", "q");
    Make(L"Sub\\r.txt", "r");
    Make(L"Sub\\B.txt", "in the way");
    const std::wstring j1 = At(L"j1.journal");
    {
        MessageBoxAnswerer answerer(IDYES);
        const ProcessRun run = RenameWithJournal(j1, {L"Sub\\q.txt", L"Sub\\r.txt"});
        EXPECT_EQ(run.exitCode, 0u) << run.standardOutput << run.standardError;
        EXPECT_EQ(answerer.Stop().size(), 1u);
    }
    EXPECT_EQ(ReadFileBytes(At(L"Sub\\B.txt")), "r");

    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_EQ(undo.exitCode, 0u) << undo.standardOutput << undo.standardError;
    EXPECT_NE(undo.standardOutput.find("stays in the recycle bin: " + Utf8(At(L"Sub\\B.txt")) + "\n"),
              std::string::npos)
        << undo.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"Sub\\q.txt")), "q");
    EXPECT_EQ(ReadFileBytes(At(L"Sub\\r.txt")), "r");
    EXPECT_FALSE(PathExists(At(L"Sub\\B.txt")));
}

// A number under HKEY_CURRENT_USER while it lives.
class ScopedUserNumber {
public:
    ScopedUserNumber(std::wstring keyPath, const wchar_t* valueName, DWORD number)
        : key(std::move(keyPath)), name(valueName)
    {
        EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &number, sizeof(number)),
                  ERROR_SUCCESS);
    }
    ~ScopedUserNumber() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), name); }

    ScopedUserNumber(const ScopedUserNumber&) = delete;
    ScopedUserNumber& operator=(const ScopedUserNumber&) = delete;

private:
    std::wstring key;
    const wchar_t* name;
};

// Where Windows keeps a volume's "Don't move files to the Recycle Bin", for the volume of `path`.
std::wstring RecycleBinSettingsOf(const std::wstring& path)
{
    std::array<wchar_t, MAX_PATH> root{};
    std::array<wchar_t, 64> volume{};
    EXPECT_TRUE(GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())));
    EXPECT_TRUE(GetVolumeNameForVolumeMountPointW(root.data(), volume.data(), static_cast<DWORD>(volume.size())));
    const std::wstring name(volume.data());
    const std::size_t open = name.find(L'{');
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\" +
           name.substr(open, name.find(L'}') - open + 1);
}

TEST_F(JournalFrontTest, WithoutARecycleBinNothingIsReplacedAndNothingDeletedForGood)
{
    // As on a memory card, or where the person turned the bin off: the shell would delete for good,
    // silently, what the batch meant to send to the recycle bin. The file whose new name is taken
    // keeps its name, the rest are renamed, no question is asked, and the dry runs say so first.
    const std::string why = " (its new name is taken and this drive has no recycle bin)\n";
    for (const wchar_t* without : {L"no Trash", L"the bin turned off for the drive", L"the bin turned off by policy"}) {
        SCOPED_TRACE(Utf8(without));
        const std::wstring here = At(without);
        const std::wstring x = Make(std::wstring(without) + L"\\x.txt", "x");
        const std::wstring y = Make(std::wstring(without) + L"\\y.txt", "y");
        Make(std::wstring(without) + L"\\A.txt", "someone else's");
        std::optional<ScopedNoRecycleBin> noTrash;
        std::optional<ScopedUserNumber> turnedOff;
        if (without == std::wstring(L"no Trash")) {
            noTrash.emplace();
        } else if (without == std::wstring(L"the bin turned off for the drive")) {
            turnedOff.emplace(RecycleBinSettingsOf(here), L"NukeOnDelete", 1);
        } else {
            turnedOff.emplace(L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoRecycleFiles", 1);
        }
        // Answers Yes to a question that must not come, so that a run that asks ends, with the test failed.
        MessageBoxAnswerer answerer(IDYES);
        const ProcessRun dryRun = Run(L"--dry-run " + Quoted(x) + L" " + Quoted(y));
        EXPECT_EQ(dryRun.standardOutput, "refused: " + Utf8(x) + why + Utf8(y) + " -> " + Utf8(here + L"\\B.txt") +
                                             "\nwould end: status=3 SomeFilesFailed operation=12 succeeded=1 failed=1 "
                                             "message=\"1 files failed to rename.\"\n");
        const std::wstring journal = here + L".journal";
        EXPECT_EQ(RenameWithJournal(journal, {x, y}).exitCode, 3u);
        EXPECT_EQ(ReadFileBytes(here + L"\\A.txt"), "someone else's");
        EXPECT_EQ(ReadFileBytes(x), "x");
        EXPECT_EQ(ReadFileBytes(here + L"\\B.txt"), "y");

        // The undo meets the same: another y.txt stands where B.txt would go back.
        Make(std::wstring(without) + L"\\y.txt", "another y");
        const ProcessRun undoDryRun = Run(L"--undo --dry-run " + Quoted(journal));
        EXPECT_EQ(undoDryRun.standardOutput,
                  "refused: " + Utf8(here + L"\\B.txt") + why + "would undo: 0 back to their old names, 1 left\n");
        const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(journal));
        EXPECT_EQ(undo.exitCode, 3u) << undo.standardOutput << undo.standardError;
        EXPECT_EQ(ReadFileBytes(y), "another y");
        EXPECT_EQ(ReadFileBytes(here + L"\\B.txt"), "y");
        EXPECT_TRUE(answerer.Stop().empty());
    }
}

TEST_F(JournalFrontTest, AnUndosDryRunNamesWhatStandsAtAnOldNameAndTheQuestion)
{
    Make(L"photos\\p1.jpg", "p1");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"photos"}).exitCode, 0u);
    Make(L"photos\\new.jpg", "new");

    const ProcessRun dryRun = Run(L"--undo --dry-run " + Quoted(j1));
    EXPECT_EQ(dryRun.exitCode, 0u);
    EXPECT_EQ(dryRun.standardOutput, Utf8(At(L"A")) + " -> " + Utf8(At(L"photos")) + "\ntaken: " +
                                         Utf8(At(L"photos")) +
                                         "\nwould undo: 1 back to their old names, 0 left\n"
                                         "would ask once; after Yes what is taken goes to the recycle bin, after No "
                                         "nothing is undone\n");
    // As it said: after No, nothing is undone.
    MessageBoxAnswerer answerer(IDNO);
    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_EQ(answerer.Stop().size(), 1u);
    EXPECT_EQ(undo.exitCode, 6u) << undo.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"photos\\new.jpg")), "new");
    EXPECT_EQ(ReadFileBytes(At(L"A\\p1.jpg")), "p1");

    // A file of the batch held open stops the undo before anything moves, as its dry run says.
    Make(L"x.txt", "x");
    const std::wstring j2 = At(L"j2.journal");
    ASSERT_EQ(RenameWithJournal(j2, {L"x.txt"}).exitCode, 0u);
    const UniqueHandle held(
        CreateFileW(At(L"A.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const ProcessRun openDryRun = Run(L"--undo --dry-run " + Quoted(j2));
    EXPECT_EQ(openDryRun.standardOutput,
              "open: " + Utf8(At(L"A.txt")) + "\nwould undo nothing: a file of the batch is open\n");
    EXPECT_EQ(Run(L"--no-journal --undo " + Quoted(j2)).exitCode, 4u);
}

TEST_F(JournalFrontTest, AnUndosDryRunKeepsTheFolderProtectionOfTheRun)
{
    // x.txt became A.txt and Sub\f.txt became Sub\B.txt; then a link named x.txt to Sub was made.
    // Recycling the link could take Sub along, with B.txt moved aside in it: the undo leaves A.txt
    // alone and asks nothing, and its dry run says so instead of naming the link as taken.
    Make(L"x.txt", "x");
    Make(L"Sub\\f.txt", "f");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"x.txt", L"Sub\\f.txt"}).exitCode, 0u);
    ASSERT_TRUE(MakeFolderLink(At(L"x.txt"), At(L"Sub")));

    const ProcessRun dryRun = Run(L"--undo --dry-run " + Quoted(j1));
    EXPECT_EQ(dryRun.exitCode, 0u);
    for (const std::string& line :
         {"refused: " + Utf8(At(L"A.txt")) + " (a folder holding files of the batch stands at its new path)\n",
          Utf8(At(L"Sub\\B.txt")) + " -> " + Utf8(At(L"Sub\\f.txt")) + "\n",
          std::string("would undo: 1 back to their old names, 1 left\n")}) {
        EXPECT_NE(dryRun.standardOutput.find(line), std::string::npos) << line << dryRun.standardOutput;
    }
    EXPECT_EQ(dryRun.standardOutput.find("taken: "), std::string::npos) << dryRun.standardOutput;

    ClearTrash();
    MessageBoxAnswerer answerer(IDYES);
    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_TRUE(answerer.Stop().empty()) << "nothing was to be replaced";
    EXPECT_EQ(undo.exitCode, 3u) << undo.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "x");
    EXPECT_EQ(ReadFileBytes(At(L"Sub\\f.txt")), "f");
    EXPECT_TRUE(IsLink(At(L"x.txt")));
}

// The system gives placeholders names of the form "qms1234.tmp", and such a name may be a file's
// own (a file left under one by a batch cut short, then renamed). No placeholder takes a name of
// the batch's: the dry run, whose placeholders are named in order from "qms0000.tmp", would
// otherwise see a file of the batch stand at another's old name, or a folder moved aside at a
// path the list names, which the run, given other names, does not.
TEST_F(JournalFrontTest, NoPlaceholderTakesANameOfTheBatch)
{
    Make(L"x.txt", "x");
    Make(L"qms0000.tmp", "q");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"x.txt", L"qms0000.tmp"}).exitCode, 0u);
    ASSERT_EQ(ReadFileBytes(At(L"B.tmp")), "q");

    const ProcessRun dryRun = Run(L"--undo --dry-run " + Quoted(j1));
    EXPECT_EQ(dryRun.exitCode, 0u);
    for (const std::string& line : {Utf8(At(L"A.txt")) + " -> " + Utf8(At(L"x.txt")) + "\n",
                                    Utf8(At(L"B.tmp")) + " -> " + Utf8(At(L"qms0000.tmp")) + "\n",
                                    std::string("would undo: 2 back to their old names, 0 left\n")}) {
        EXPECT_NE(dryRun.standardOutput.find(line), std::string::npos) << line << dryRun.standardOutput;
    }
    EXPECT_EQ(dryRun.standardOutput.find("taken: "), std::string::npos) << dryRun.standardOutput;
    EXPECT_EQ(dryRun.standardOutput.find("refused: "), std::string::npos) << dryRun.standardOutput;
    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_EQ(undo.exitCode, 0u) << undo.standardOutput << undo.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"x.txt")), "x");
    EXPECT_EQ(ReadFileBytes(At(L"qms0000.tmp")), "q");
    ASSERT_TRUE(DeleteFileW(At(L"qms0000.tmp").c_str()));

    // A folder of the batch, and a file the list names inside a folder of that form, which is
    // not there: missing, in the dry run as in the run.
    Make(L"D\\y.txt", "y");
    const ProcessRun preview = Run(L"--dry-run D qms0000.tmp\\y.txt");
    EXPECT_NE(preview.standardOutput.find("missing: " + Utf8(At(L"qms0000.tmp\\y.txt")) + "\n"), std::string::npos)
        << preview.standardOutput;
    EXPECT_EQ(preview.standardOutput.find("refused: "), std::string::npos) << preview.standardOutput;
    const ProcessRun run = Run(L"--no-journal D qms0000.tmp\\y.txt");
    EXPECT_EQ(run.exitCode, 3u) << run.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"A\\y.txt")), "y");
}

TEST_F(JournalFrontTest, AnUndoRecyclesNoFolderThatHoldsAFileItLeftAlone)
{
    // x.txt became A.txt and the folder Album became B; then a new folder Album was made and A.txt
    // put in it: x is left alone, so Album, which holds it, is not recycled and B keeps its name.
    Make(L"x.txt", "x");
    Make(L"Album\\in.txt", "in");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"x.txt", L"Album"}).exitCode, 0u);
    Make(L"Album\\");
    ASSERT_TRUE(MoveFileW(At(L"A.txt").c_str(), At(L"Album\\A.txt").c_str()));
    ClearTrash();
    MessageBoxAnswerer answerer(IDYES);
    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_TRUE(answerer.Stop().empty()) << "nothing was to be replaced";
    EXPECT_EQ(undo.exitCode, 3u) << undo.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"Album\\A.txt")), "x");
    EXPECT_EQ(ReadFileBytes(At(L"B\\in.txt")), "in");
    EXPECT_TRUE(ListFolder(TrashFilesFolder()).empty());
}

TEST_F(JournalFrontTest, AnUndosDryRunSaysWhereAFileEndsWhenItsFolderStays)
{
    // F\x.txt became F\A.txt, then F became B and g.txt C.txt; then C.txt was renamed F by hand.
    // g is left alone and holds F, so B stays: x.txt goes back to its name inside B.
    Make(L"F\\x.txt", "x");
    Make(L"g.txt", "g");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"F\\x.txt", L"F", L"g.txt"}).exitCode, 0u);
    ASSERT_TRUE(MoveFileW(At(L"C.txt").c_str(), At(L"F").c_str()));
    const ProcessRun dryRun = Run(L"--undo --dry-run " + Quoted(j1));
    EXPECT_NE(dryRun.standardOutput.find(Utf8(At(L"B\\A.txt")) + " -> " + Utf8(At(L"B\\x.txt")) + "\n"),
              std::string::npos)
        << dryRun.standardOutput;
    EXPECT_EQ(Run(L"--no-journal --undo " + Quoted(j1)).exitCode, 3u);
    EXPECT_EQ(ReadFileBytes(At(L"B\\x.txt")), "x");
}

TEST_F(JournalFrontTest, AnUndoLeavesAloneAndNamesFilesChangedSince)
{
    Make(L"a.txt", "a");
    Make(L"b.txt", "b");
    Make(L"c.txt", "c");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"a.txt", L"b.txt", L"c.txt"}).exitCode, 0u);
    // Renamed by hand, and replaced by another file under the same name.
    ASSERT_TRUE(MoveFileW(At(L"B.txt").c_str(), At(L"by hand.txt").c_str()));
    ASSERT_TRUE(DeleteFileW(At(L"C.txt").c_str()));
    Make(L"C.txt", "another file");

    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_EQ(undo.exitCode, 3u);
    EXPECT_EQ(undo.standardOutput,
              "changed since the batch, left alone: " + Utf8(At(L"B.txt")) + " (old name: " + Utf8(At(L"b.txt")) +
                  ")\n" + "changed since the batch, left alone: " + Utf8(At(L"C.txt")) +
                  " (old name: " + Utf8(At(L"c.txt")) + ")\n" + "DeleteFileOrFolder Success!\n" +
                  "RenameFileOrFolder Success!\n" + "RenameFileOrFolder Success!\n");
    EXPECT_EQ(undo.standardError,
              "status=3 SomeFilesFailed operation=12 succeeded=1 failed=2 message=\"2 files failed to rename.\"\n");
    EXPECT_EQ(ReadFileBytes(At(L"a.txt")), "a");
    EXPECT_EQ(ReadFileBytes(At(L"by hand.txt")), "b");
    EXPECT_EQ(ReadFileBytes(At(L"C.txt")), "another file");
}

TEST_F(JournalFrontTest, JournalsHoldExactPathsWithEveryCharacterANameMayHold)
{
    // Every printable ASCII character a name may hold, DEL (no control character to the file
    // system), letters of other scripts and a character outside the basic plane (a surrogate pair).
    const std::wstring name = L"every !#$%&'()+,-.;=@[]^_`{}~\u007f \u00e9\u00df\u20ac\u4e2d\U0001F600 name";
    Make(name + L"\\", "");
    Make(name + L"\\" + name + L".TXT", "inside");
    const auto before = Snapshot(folder);
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {name + L"\\" + name + L".TXT", name}).exitCode, 0u);
    EXPECT_FALSE(PathExists(At(name)));

    const std::string journal = ReadFileBytes(j1);
    EXPECT_NE(journal.find("aside\t" + Utf8(At(name + L"\\" + name + L".TXT")) + "\t"), std::string::npos) << journal;
    EXPECT_NE(journal.find("aside\t" + Utf8(At(name)) + "\t"), std::string::npos) << journal;

    EXPECT_EQ(Run(L"--no-journal --undo " + Quoted(j1)).exitCode, 0u);
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);
}

TEST_F(JournalFrontTest, ABatchThatCannotWriteItsJournalRenamesNothing)
{
    Make(L"a.txt", "a");
    Make(L"taken.journal", "mine");
    const struct {
        std::wstring journal;
        std::string problem;
    } cases[] = {
        {At(L"taken.journal"), "already exists"},
        {At(L"no such folder\\j.journal"), "cannot create the journal"},
    };
    for (const auto& c : cases) {
        const ProcessRun run = Run(L"--journal " + Quoted(c.journal) + L" a.txt");
        EXPECT_EQ(run.exitCode, 73u);
        EXPECT_NE(run.standardError.find(c.problem), std::string::npos) << run.standardError;
        EXPECT_NE(run.standardError.find("nothing was renamed"), std::string::npos) << run.standardError;
        EXPECT_EQ(ReadFileBytes(At(L"a.txt")), "a");
    }
    EXPECT_EQ(ReadFileBytes(At(L"taken.journal")), "mine");
}

TEST_F(JournalFrontTest, ADamagedJournalIsRefusedAndNothingMoves)
{
    Make(L"qms1.tmp", "moved");
    const std::string aside = AsideRecords(Utf8(At(L"a.txt")), Utf8(At(L"qms1.tmp")), "");
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", "not a rename journal: "},
        {"Quillmoss rename journal\t9\n" + aside, "damaged at line 1"},
        {Header() + "plan\n" + aside, "damaged at line 3"},
        {Header() + "plan\trename\tfrom\n" + aside, "damaged at line 3"},
        {Header() + "plan\tmove\tfrom\tto\n" + aside, "damaged at line 3"},
        {Header() + aside + std::string(3, '\0') + "done\n", "damaged at line 6"},
        {Header() + "done\n" + aside, "damaged at line 3"},
        {Header() + aside + "done\n", "damaged at line 6"},
        {Header() + "rename\tfrom\n" + aside, "damaged at line 3"},
        {Header() + "rename\t\xff\xfe\tto\n" + aside, "damaged at line 3"},
        {Header() + aside + "end\n", "damaged at line 6"},
    };
    for (const auto& c : cases) {
        const std::wstring journal = At(L"damaged " + std::to_wstring(&c - cases) + L".journal");
        WriteFileBytes(journal, c.text);
        for (const wchar_t* command : {L"--recover ", L"--undo "}) {
            const ProcessRun run = Run(command + Quoted(journal));
            EXPECT_EQ(run.exitCode, 2u) << c.text;
            EXPECT_NE(run.standardError.find(c.problem), std::string::npos) << c.text << run.standardError;
        }
    }
    EXPECT_EQ(ReadFileBytes(At(L"qms1.tmp")), "moved");
    EXPECT_FALSE(PathExists(At(L"a.txt")));
    DeleteFileW(At(L"qms1.tmp").c_str());
}

TEST_F(JournalFrontTest, ARecoveryRemovesOnlyThePlaceholderTheDeadBatchMade)
{
    // The batch died between asking for a temporary name and recording it.
    const std::string journal = Header() + "name\t" + Utf8(folder) + "\t\t" + std::to_string(Now()) + "\n";
    WriteFileBytes(At(L"qms1a2b.tmp"), "");
    // Wine's counter steps past ffff to five digits.
    WriteFileBytes(At(L"qms10000.tmp"), "");
    WriteFileBytes(At(L"qmsffff.tmp"), "someone's data");
    WriteFileBytes(At(L"qms0001.tmp"), "");
    WriteFileBytes(At(L"qmsnotes.tmp"), "");
    // Five digits that counter never gives.
    const wchar_t* const neverGiven[] = {L"qms2abcd.tmp", L"qms0ffff.tmp", L"qmsfffff.tmp"};
    for (const wchar_t* name : neverGiven) {
        WriteFileBytes(At(name), "");
    }
    {
        // An empty placeholder of long ago is not this batch's.
        const UniqueHandle old(CreateFileW(At(L"qms0001.tmp").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        const FILETIME longAgo{0, 0x01D5C000};
        ASSERT_TRUE(SetFileTime(old.Get(), &longAgo, &longAgo, &longAgo));
    }
    const std::wstring j1 = At(L"j1.journal");
    WriteFileBytes(j1, journal);

    const ProcessRun recover = Run(L"--recover " + Quoted(j1));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput << recover.standardError;
    // In whatever order the folder lists them.
    for (const wchar_t* removed : {L"qms1a2b.tmp", L"qms10000.tmp"}) {
        EXPECT_NE(recover.standardOutput.find("removed placeholder: " + Utf8(At(removed)) + "\n"), std::string::npos)
            << recover.standardOutput;
        EXPECT_FALSE(PathExists(At(removed)));
    }
    EXPECT_EQ(LastLine(recover.standardOutput), "recovered: 0 put back, 2 placeholders removed, 0 left");
    EXPECT_EQ(ReadFileBytes(At(L"qmsffff.tmp")), "someone's data");
    EXPECT_TRUE(PathExists(At(L"qms0001.tmp")));
    EXPECT_TRUE(PathExists(At(L"qmsnotes.tmp")));
    for (const wchar_t* name : neverGiven) {
        EXPECT_TRUE(PathExists(At(name))) << ToUtf8(name);
        DeleteFileW(At(name).c_str());
    }
    EXPECT_EQ(LastLine(ReadFileBytes(j1)), "end\trecovered");
    for (const wchar_t* name : {L"qmsffff.tmp", L"qms0001.tmp", L"qmsnotes.tmp"}) {
        DeleteFileW(At(name).c_str());
    }
}

TEST_F(JournalFrontTest, ARecoveryTellsAMoveThatHappenedFromOneThatDidNot)
{
    const struct {
        const char* name;
        bool sourceThere;
        bool temporaryThere;
        std::string temporaryContent;
        std::string expectedLine;
        DWORD exitCode;
        // Moved, then emptied and given other times: the batch's own file, which a file system
        // that reports the last write as the creation time no longer tells from another.
        bool edited = false;
    } cases[] = {
        // Died after the move: the file goes back.
        {"moved", false, true, "content", "put back: ", 0},
        // Died before it: what stands at the temporary name is the empty placeholder.
        {"not moved", true, true, "", "removed placeholder: ", 0},
        // Died before the placeholder went: nothing to do.
        {"placeholder gone", true, false, "", "recovered: 0 put back", 0},
        // Something that is neither the file nor a placeholder stands there too: named and left.
        {"both there", true, true, "other", "left alone, not the batch's: ", 3},
        // Empty, but with the file's index: never taken for a placeholder.
        {"moved and emptied", false, true, "", "left alone, cannot tell what it is: ", 3, true},
    };
    for (const auto& c : cases) {
        const std::wstring source = At(FromUtf8(c.name) + L".txt");
        const std::wstring temporary = At(L"qms0" + std::to_wstring(&c - cases) + L"00.tmp");
        WriteFileBytes(source, "content");
        const std::string identity = IdentityOf(source);
        if (!c.sourceThere) {
            ASSERT_TRUE(MoveFileW(source.c_str(), temporary.c_str()));
            if (c.edited) {
                WriteFileBytes(temporary, "");
                const UniqueHandle file(CreateFileW(temporary.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                const FILETIME past{0x5B3C8000, 0x01C0F1D3};
                ASSERT_TRUE(SetFileTime(file.Get(), &past, &past, &past));
            }
        } else if (c.temporaryThere) {
            WriteFileBytes(temporary, c.temporaryContent);
        }
        const std::wstring journal = At(FromUtf8(c.name) + L".journal");
        WriteFileBytes(journal, Header() + "name\t" + Utf8(folder) + "\t\t" + std::to_string(Now()) + "\nplan\taside\t" +
                                    Utf8(source) + "\t" + Utf8(temporary) + "\t" + identity + "\naside\t" +
                                    Utf8(source) + "\t" + Utf8(temporary) + "\n");
        const ProcessRun recover = Run(L"--recover " + Quoted(journal));
        EXPECT_EQ(recover.exitCode, c.exitCode) << c.name;
        EXPECT_NE(recover.standardOutput.find(c.expectedLine), std::string::npos) << c.name << recover.standardOutput;
        EXPECT_EQ(PathExists(source), !c.edited) << c.name;
        if (c.edited) {
            EXPECT_NE(recover.standardOutput.find(" 1 left\n"), std::string::npos) << "named once";
        }
        EXPECT_EQ(ReadFileBytes(c.edited ? temporary : source), c.edited ? "" : "content") << c.name;
        EXPECT_EQ(PathExists(temporary), c.temporaryContent == "other" || c.edited) << c.name;
        EXPECT_EQ(LastLine(ReadFileBytes(journal)) == "end\trecovered", c.exitCode == 0) << c.name;
        DeleteFileW(temporary.c_str());
    }
}

TEST_F(JournalFrontTest, ARecoveryFollowsAPlanPastItsLastRecordButNotPastItsEnd)
{
    // Three files moved aside, then a plan of their renames: the journal records only the first
    // (a power cut took the rest), but the disk shows the second happened and the third did not.
    const char* names[] = {"a", "b", "c"};
    const char* endsAt[] = {"new a.txt", "new b.txt", "qmsc.tmp"};
    std::string records;
    std::string plan;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::wstring old = At(FromUtf8(names[k]) + L".txt");
        const std::wstring temporary = At(L"qms" + FromUtf8(names[k]) + L".tmp");
        const std::wstring renamed = At(L"new " + FromUtf8(names[k]) + L".txt");
        Make(FromUtf8(names[k]) + L".txt", names[k]);
        records += AsideRecords(Utf8(old), Utf8(temporary), IdentityOf(old));
        plan += "plan\trename\t" + Utf8(temporary) + "\t" + Utf8(renamed) + "\n";
        ASSERT_TRUE(MoveFileW(old.c_str(), At(FromUtf8(endsAt[k])).c_str()));
    }
    const std::wstring cut = At(L"cut.journal");
    // The end of the file the system had grown but not yet written reads as zeros.
    WriteFileBytes(cut, Header() + records + plan + "rename\t" + Utf8(At(L"qmsa.tmp")) + "\t" + Utf8(At(L"new a.txt")) +
                            "\ndone\n" + std::string(4096, '\0'));
    const ProcessRun recover = Run(L"--recover " + Quoted(cut));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    EXPECT_NE(recover.standardOutput.find("recovered: 3 put back, 0 placeholders removed, 0 left"), std::string::npos)
        << recover.standardOutput;
    for (const char* name : names) {
        EXPECT_EQ(ReadFileBytes(At(FromUtf8(name) + L".txt")), name);
    }
    EXPECT_EQ(TemporaryFilesIn(folder).size(), 0u);

    // A plan the batch left for another (its files went back) ends there: what took the name
    // the plan meant for a file since is someone else's, and stays.
    Make(L"x.txt", "x");
    Make(L"X new.txt", "someone's");
    const std::wstring ended = At(L"ended.journal");
    WriteFileBytes(ended, Header() + AsideRecords(Utf8(At(L"x.txt")), Utf8(At(L"qmse.tmp")), IdentityOf(At(L"x.txt"))) +
                              "plan\trename\t" + Utf8(At(L"qmse.tmp")) + "\t" +
                              Utf8(At(L"X new.txt")) + "\n" + "plan\tback\t" + Utf8(At(L"qmse.tmp")) + "\t" +
                              Utf8(At(L"x.txt")) + "\n" + "back\t" + Utf8(At(L"qmse.tmp")) + "\t" + Utf8(At(L"x.txt")) +
                              "\ndone\n");
    const ProcessRun again = Run(L"--recover " + Quoted(ended));
    EXPECT_EQ(again.exitCode, 0u) << again.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"x.txt")), "x");
    EXPECT_EQ(ReadFileBytes(At(L"X new.txt")), "someone's");
}

TEST_F(JournalFrontTest, ANewRunNamesAnUnfinishedBatchAndTheCommandThatRecoversIt)
{
    // A batch that died with one file moved aside, its journal where journals live by default.
    Make(L"old name.txt", "content");
    const std::string identity = IdentityOf(At(L"old name.txt"));
    ASSERT_TRUE(MoveFileW(At(L"old name.txt").c_str(), At(L"qms7e7e.tmp").c_str()));
    const std::wstring unfinished = DefaultJournalFolder() + L"\\9999-12-31 23.59.59.999.journal";
    CreateDirectoryW(FolderOf(DefaultJournalFolder()).c_str(), nullptr);
    CreateDirectoryW(DefaultJournalFolder().c_str(), nullptr);
    WriteFileBytes(unfinished,
                   Header() + AsideRecords(Utf8(At(L"old name.txt")), Utf8(At(L"qms7e7e.tmp")), identity));
    struct Cleanup {
        std::wstring path;
        ~Cleanup() { DeleteFileW(path.c_str()); }
    } cleanup{unfinished};

    Make(L"other.txt", "other");
    const ProcessRun run = Run(L"other.txt");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_NE(run.standardError.find("an earlier batch never finished"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("run: QuillmossRename --recover \"" + Utf8(unfinished) + "\"\n"),
              std::string::npos)
        << run.standardError;

    // Without a journal named, --recover takes the newest unfinished one.
    const ProcessRun recover = Run(L"--recover");
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput << recover.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"old name.txt")), "content");
    EXPECT_EQ(Run(L"A.txt").standardError.find("never finished"), std::string::npos);
}

// Drops the journal's last line: the record a process cut short never wrote.
void DropLastLine(const std::wstring& journal)
{
    std::string text = ReadFileBytes(journal);
    text.erase(text.rfind('\n', text.size() - 2) + 1);
    WriteFileBytes(journal, text);
}

TEST_F(JournalFrontTest, ARecoveryRunAgainMovesNothingTwice)
{
    // A rotation: C.txt takes A.txt, A.txt takes B.txt, B.txt takes C.txt.
    Make(L"A.txt", "a");
    Make(L"B.txt", "b");
    Make(L"C.txt", "c");
    const auto before = Snapshot(folder);
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"C.txt", L"A.txt", L"B.txt"}).exitCode, 0u);
    ASSERT_EQ(ReadFileBytes(At(L"A.txt")), "c");
    // The batch died just before its end: every file stands at its new name.
    DropLastLine(j1);

    const ProcessRun dryRun = Run(L"--recover --dry-run " + Quoted(j1));
    EXPECT_EQ(dryRun.standardOutput, "would put back: " + Utf8(At(L"B.txt")) + "\n" + "would put back: " +
                                         Utf8(At(L"A.txt")) + "\n" + "would put back: " + Utf8(At(L"C.txt")) + "\n" +
                                         "would recover: 3 put back, 0 placeholders removed, 0 left\n");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "c");

    const ProcessRun recover = Run(L"--recover " + Quoted(j1));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);

    // That recovery was cut short before it marked the journal, or a name was put right by hand
    // first: a second one finds every file home and moves none.
    DropLastLine(j1);
    const ProcessRun again = Run(L"--recover " + Quoted(j1));
    EXPECT_EQ(again.exitCode, 0u) << again.standardOutput;
    EXPECT_EQ(again.standardOutput, "recovered: 0 put back, 0 placeholders removed, 0 left\n");
    after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);
    EXPECT_EQ(LastLine(ReadFileBytes(j1)), "end\trecovered");
}

TEST_F(JournalFrontTest, ARecoveryLeavesAFileTheBatchPutBackWhereItIs)
{
    // The batch moved a.txt aside and back, then died; someone's file took the temporary name
    // since. a.txt is home: nothing moves, nothing is left.
    Make(L"a.txt", "a");
    Make(L"qms5.tmp", "someone's");
    const std::string a = Utf8(At(L"a.txt"));
    const std::string temporary = Utf8(At(L"qms5.tmp"));
    const std::wstring journal = At(L"j1.journal");
    WriteFileBytes(journal, Header() + AsideRecords(a, temporary, IdentityOf(At(L"a.txt"))) + "plan\tback\t" +
                                temporary + "\t" + a + "\nback\t" + temporary + "\t" + a + "\ndone\n");
    const auto before = Snapshot(folder);
    const ProcessRun recover = Run(L"--recover " + Quoted(journal));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    EXPECT_EQ(recover.standardOutput, "recovered: 0 put back, 0 placeholders removed, 0 left\n");
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    auto expected = before;
    expected.erase(L"j1.journal");
    EXPECT_EQ(after, expected) << Describe(after);
    DeleteFileW(At(L"qms5.tmp").c_str());

    // It died putting b.txt back after an exception: b.txt had taken its new name C.txt and was
    // returned to its temporary name; someone's file has C.txt since. It goes home directly.
    Make(L"b.txt", "b");
    const std::string b = Utf8(At(L"b.txt"));
    const std::string temporaryB = Utf8(At(L"qms6.tmp"));
    const std::string newB = Utf8(At(L"C.txt"));
    const std::string identity = IdentityOf(At(L"b.txt"));
    ASSERT_TRUE(MoveFileW(At(L"b.txt").c_str(), At(L"qms6.tmp").c_str()));
    Make(L"C.txt", "someone's");
    const std::wstring returned = At(L"j2.journal");
    WriteFileBytes(returned, Header() + AsideRecords(b, temporaryB, identity) + "plan\trename\t" + temporaryB + "\t" +
                                 newB + "\nrename\t" + temporaryB + "\t" + newB + "\ndone\nplan\treturn\t" + newB +
                                 "\t" + temporaryB + "\nreturn\t" + newB + "\t" + temporaryB + "\ndone\nplan\tback\t" +
                                 temporaryB + "\t" + b + "\n");
    const ProcessRun home = Run(L"--recover " + Quoted(returned));
    EXPECT_EQ(home.exitCode, 0u) << home.standardOutput;
    EXPECT_EQ(home.standardOutput, "put back: " + b + "\nrecovered: 1 put back, 0 placeholders removed, 0 left\n");
    EXPECT_EQ(ReadFileBytes(At(L"b.txt")), "b");
    EXPECT_EQ(ReadFileBytes(At(L"C.txt")), "someone's");
}

TEST_F(JournalFrontTest, ARecoveryAfterACancelOnARotationFindsEveryFileHome)
{
    // B.txt and A.txt, listed so that each takes the other's name: B.txt took A.txt, then the
    // person cancelled. A.txt's rename was refused, so B.txt gave its new name back, and both went
    // home; the process died before the journal's end. The rename of A.txt the plan still holds
    // never happened: nothing is to be recovered, nothing is left.
    Make(L"A.txt", "A");
    Make(L"B.txt", "B");
    const std::string a = Utf8(At(L"A.txt"));
    const std::string b = Utf8(At(L"B.txt"));
    const std::string temporaryB = Utf8(At(L"qms1.tmp"));
    const std::string temporaryA = Utf8(At(L"qms2.tmp"));
    const std::wstring journal = At(L"j1.journal");
    WriteFileBytes(journal, Header() + AsideRecords(b, temporaryB, IdentityOf(At(L"B.txt"))) +
                                AsideRecords(a, temporaryA, IdentityOf(At(L"A.txt"))) + "plan\trename\t" +
                                temporaryB + "\t" + a + "\nplan\trename\t" + temporaryA + "\t" + b + "\nrename\t" +
                                temporaryB + "\t" + a + "\ndone\nreturn\t" + a + "\t" + temporaryB + "\ndone\nback\t" +
                                temporaryB + "\t" + b + "\ndone\nback\t" + temporaryA + "\t" + a + "\ndone\n");
    const ProcessRun recover = Run(L"--recover " + Quoted(journal));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    EXPECT_EQ(recover.standardOutput, "recovered: 0 put back, 0 placeholders removed, 0 left\n");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "A");
    EXPECT_EQ(ReadFileBytes(At(L"B.txt")), "B");
    EXPECT_EQ(TemporaryFilesIn(folder).size(), 0u);
}

TEST_F(JournalFrontTest, ARecoveryRemovesNoEmptyTemporaryFileMadeAfterTheBatchDied)
{
    // The batch asked for temporary names two minutes ago and died a minute ago: an empty qms*.tmp
    // made in between is its placeholder; one made since (another batch's file moved aside, say)
    // is not.
    const unsigned long long minute = 60ULL * 10 * 1000 * 1000;
    const unsigned long long now = Now();
    const std::wstring placeholder = Make(L"qms8.tmp", "");
    WriteFileBytes(placeholder, "");
    ASSERT_TRUE(SetTimes(placeholder, now - 3 * minute / 2));
    WriteFileBytes(At(L"qms9.tmp"), "");
    const std::wstring journal = At(L"j1.journal");
    WriteFileBytes(journal, Header() + "name\t" + Utf8(folder) + "\t\t" + std::to_string(now - 2 * minute) + "\n");
    ASSERT_TRUE(SetTimes(journal, now - minute));

    const ProcessRun recover = Run(L"--recover " + Quoted(journal));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    EXPECT_EQ(recover.standardOutput, "removed placeholder: " + Utf8(placeholder) +
                                          "\nrecovered: 0 put back, 1 placeholders removed, 0 left\n");
    EXPECT_TRUE(PathExists(At(L"qms9.tmp")));
    DeleteFileW(At(L"qms9.tmp").c_str());
}

TEST_F(JournalFrontTest, ARecoveryNamesWhatTheBatchMayHaveRecycled)
{
    // A power cut kept the plan of two recycles, not their records: what is gone may be in the
    // recycle bin, what is there was not recycled.
    Make(L"kept.txt", "kept");
    const std::wstring journal = At(L"j1.journal");
    WriteFileBytes(journal, Header() + "plan\trecycle\t" + Utf8(At(L"gone.txt")) + "\t\nplan\trecycle\t" +
                                Utf8(At(L"kept.txt")) + "\t\n");
    const ProcessRun recover = Run(L"--recover " + Quoted(journal));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput;
    EXPECT_EQ(recover.standardOutput, "perhaps in the recycle bin: " + Utf8(At(L"gone.txt")) +
                                          "\nrecovered: 0 put back, 0 placeholders removed, 0 left\n");
}

TEST_F(JournalFrontTest, AJournalThatBreaksAWriterRuleIsRefusedWholeAndNothingMoves)
{
    // Each journal would move a file somewhere if it were trusted: the file lies where its step
    // says the batch left it.
    Make(L"One\\x.exe", "x");
    Make(L"One\\qms1.tmp", "moved");
    Make(L"Two\\", "");
    const std::string identity = IdentityOf(At(L"One\\qms1.tmp"));
    const auto before = Snapshot(folder);
    const std::string one = Utf8(At(L"One"));
    const std::string two = Utf8(At(L"Two"));
    const auto aside = [&identity](const std::string& from, const std::string& to) {
        return AsideRecords(from, to, identity);
    };
    const std::string good = aside(one + "\\a.txt", one + "\\qms1.tmp");
    const struct {
        const char* rule;
        std::string records;
        std::size_t line;
    } cases[] = {
        {"into another folder", aside(one + "\\x.exe", two + "\\x.exe"), 3},
        {"a temporary name in another folder", aside(two + "\\a.txt", one + "\\qms1.tmp"), 3},
        {"not a temporary name", aside(one + "\\a.txt", one + "\\x.exe"), 3},
        {"a relative path", aside("One\\a.txt", "One\\qms1.tmp"), 3},
        {"a device prefix", aside("\\\\?\\" + one + "\\a.txt", "\\\\?\\" + one + "\\qms1.tmp"), 3},
        {"a device path", aside("\\\\.\\" + one + "\\a.txt", "\\\\.\\" + one + "\\qms1.tmp"), 3},
        {"a .. segment", aside(one + "\\..\\One\\a.txt", one + "\\..\\One\\qms1.tmp"), 3},
        {"a . segment", aside(one + "\\.\\a.txt", one + "\\.\\qms1.tmp"), 3},
        {"an empty segment", aside(one + "\\\\a.txt", one + "\\\\qms1.tmp"), 3},
        {"a control character", aside(one + "\\a\x01.txt", one + "\\qms1.tmp"), 3},
        {"a stream", aside(one + "\\a.txt:data", one + "\\qms1.tmp"), 3},
        {"a trailing dot", aside(one + "\\a.txt.", one + "\\qms1.tmp"), 3},
        {"a malformed identity", AsideRecords(one + "\\a.txt", one + "\\qms1.tmp", "xyz"), 3},
        {"a move aside no plan holds", "aside\t" + one + "\\a.txt\t" + one + "\\qms1.tmp\t" + identity + "\ndone\n", 3},
        {"a pair of surrogates as two halves", aside(one + "\\a\xED\xA0\xBD\xED\xB8\x80.txt", one + "\\qms1.tmp"), 3},
        {"a device name", aside(one + "\\nul.txt", one + "\\qms1.tmp"), 3},
        {"a rename out of its folder", good + "rename\t" + one + "\\qms1.tmp\t" + two + "\\A.txt\ndone\n", 6},
        {"a rename from no temporary name", good + "rename\t" + one + "\\x.exe\t" + one + "\\A.exe\ndone\n", 6},
        {"a move back out of its folder", good + "back\t" + one + "\\qms1.tmp\t" + two + "\\a.txt\ndone\n", 6},
        {"a return to no temporary name", good + "return\t" + one + "\\x.exe\t" + one + "\\y.exe\ndone\n", 6},
        {"a name asked for in a folder nothing moves from",
         "name\t" + two + "\t\t" + std::to_string(Now()) + "\n" + good, 3},
        {"a name with no time", "name\t" + one + "\t\t\n" + good, 3},
        {"a recycled entry with a destination", good + "recycle\t" + one + "\\x.exe\t" + two + "\\x.exe\ndone\n", 6},
        {"an end that is no status", good + "end\tsoon\n", 6},
        {"a record after the end", good + "end\t0\n" + good, 7},
        {"no begin", good, 2},
    };
    for (const auto& c : cases) {
        const std::wstring journal = At(L"planted " + std::to_wstring(&c - cases) + L".journal");
        const std::string head = std::string(c.rule) == "no begin" ? std::string(journalHeader) + "\n" : Header();
        WriteFileBytes(journal, head + c.records);
        for (const wchar_t* command : {L"--recover ", L"--recover --dry-run ", L"--undo "}) {
            const ProcessRun run = Run(command + Quoted(journal));
            EXPECT_EQ(run.exitCode, 2u) << c.rule << run.standardOutput;
            EXPECT_NE(run.standardError.find("damaged at line " + std::to_string(c.line) + " ("), std::string::npos)
                << c.rule << ": " << run.standardError;
        }
        auto after = Snapshot(folder);
        for (auto it = after.begin(); it != after.end();) {
            it = it->first.find(L".journal") != std::wstring::npos ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before) << c.rule << Describe(after);
    }
    // The same journal kept to the rules is used.
    const std::wstring kept = At(L"kept.journal");
    WriteFileBytes(kept, Header() + good);
    const ProcessRun recover = Run(L"--recover " + Quoted(kept));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput << recover.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"One\\a.txt")), "moved");
}

TEST_F(JournalFrontTest, ALostTailIsCutOffBeforeTheRecoveryMarksTheJournal)
{
    const struct {
        const char* name;
        // Whether the next group's temporary names were asked for: whole records, which stay.
        bool nextGroupAsked;
        std::string tail;
    } cases[] = {
        {"zeros", false, std::string(4096, '\0')},
        {"a torn record", false, "rename\tC:\\some"},
        {"a torn record, then zeros", false, "rename\tC:\\some" + std::string(100, '\0')},
        // The next group's temporary names were asked for, and the plan of its moves was cut.
        {"a torn plan", true, "plan\taside\tC:\\some"},
    };
    for (const auto& c : cases) {
        const std::wstring name = FromUtf8(c.name);
        Make(name + L"\\qms2.tmp", "content");
        Make(name + L"\\Next\\", "");
        const std::string identity = IdentityOf(At(name + L"\\qms2.tmp"));
        const std::wstring journal = At(name + L".journal");
        std::string records = Header() + AsideRecords(Utf8(At(name + L"\\f.txt")), Utf8(At(name + L"\\qms2.tmp")), identity);
        if (c.nextGroupAsked) {
            records += "name\t" + Utf8(At(name + L"\\Next")) + "\t\t" + std::to_string(Now()) + "\n";
            WriteFileBytes(At(name + L"\\Next\\qms5.tmp"), "");
        }
        WriteFileBytes(journal, records + c.tail);

        const ProcessRun recover = Run(L"--recover " + Quoted(journal));
        EXPECT_EQ(recover.exitCode, 0u) << c.name << recover.standardOutput << recover.standardError;
        EXPECT_EQ(ReadFileBytes(At(name + L"\\f.txt")), "content") << c.name;
        EXPECT_EQ(ReadFileBytes(journal), records + "end\trecovered\n") << c.name;
        EXPECT_FALSE(PathExists(At(name + L"\\Next\\qms5.tmp"))) << c.name;
        // Read as finished from then on, by a recovery, an undo and a new batch alike.
        const ProcessRun again = Run(L"--recover " + Quoted(journal));
        EXPECT_EQ(again.exitCode, 0u) << c.name << again.standardError;
        EXPECT_NE(again.standardOutput.find("nothing to recover"), std::string::npos) << c.name;
        const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(journal));
        EXPECT_EQ(undo.exitCode, 0u) << c.name << undo.standardOutput << undo.standardError;
        EXPECT_EQ(ReadFileBytes(At(name + L"\\f.txt")), "content") << c.name;
    }
}

TEST_F(JournalFrontTest, AJournalThatCannotBeWrittenToTheEndStopsTheBatchWhichPutsEveryFileBack)
{
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) {
        Make(name, ToUtf8(name));
    }
    const auto before = Snapshot(folder);
    const std::wstring j1 = At(L"j1.journal");
    // The disk fills up as the second move aside is recorded.
    SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", L"9");
    const ProcessRun run = RenameWithJournal(j1, {L"a.txt", L"b.txt", L"c.txt", L"d.txt"});
    SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", nullptr);
    EXPECT_EQ(run.exitCode, 1u);
    // One step was refused; the put-backs after it were taken, unrecorded.
    EXPECT_EQ(run.standardOutput, "DeleteFileOrFolder Success!\nRenameFileOrFolder Success!\n"
                                  "DeleteFileOrFolder Success!\nRenameFileOrFolder Success!\n"
                                  "FilesRenamer::Rename: Could not record the next step, so it was not taken!\n"
                                  "RenameFileOrFolder Success!\nRenameFileOrFolder Success!\n"
                                  "FilesRenamer::Rename: Unexpected error!\n");
    EXPECT_NE(run.standardError.find("cannot write the journal"), std::string::npos) << run.standardError;
    // No undo command for a journal without its end: only a recovery reads it.
    EXPECT_NE(run.standardError.find("QuillmossRename: journal " + Utf8(j1) +
                                     ", not written to its end: the batch counts as cut short; to put back what it "
                                     "moved, run: QuillmossRename --recover \"" + Utf8(j1) + "\"\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("--undo"), std::string::npos) << run.standardError;
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);

    // The journal ends in a torn record; its recovery finds every file home and moves none.
    const ProcessRun recover = Run(L"--recover " + Quoted(j1));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput << recover.standardError;
    EXPECT_EQ(recover.standardOutput, "recovered: 0 put back, 0 placeholders removed, 0 left\n");
    after = Snapshot(folder);
    after.erase(L"j1.journal");
    EXPECT_EQ(after, before) << Describe(after);
}

TEST_F(JournalFrontTest, AnUndosJournalThatCannotBeWrittenToTheEndNamesItsRecovery)
{
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) {
        Make(name, ToUtf8(name));
    }
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"a.txt", L"b.txt", L"c.txt"}).exitCode, 0u);
    auto renamed = Snapshot(folder);
    renamed.erase(L"j1.journal");

    // The undo's own journal fills its disk half-way: the undo stops, and says how to recover.
    const std::wstring u1 = At(L"u1.journal");
    SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", L"9");
    const ProcessRun undo = Run(L"--journal " + Quoted(u1) + L" --undo " + Quoted(j1));
    SetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", nullptr);
    EXPECT_NE(undo.standardError.find("cannot write the journal"), std::string::npos) << undo.standardError;
    EXPECT_NE(undo.standardError.find("QuillmossRename: journal " + Utf8(u1) +
                                      ", not written to its end: the undo counts as cut short; to put back what it "
                                      "moved, run: QuillmossRename --recover \"" + Utf8(u1) + "\"\n"),
              std::string::npos)
        << undo.standardError;

    // Its recovery leaves every file where the batch left it.
    const ProcessRun recover = Run(L"--recover " + Quoted(u1));
    EXPECT_EQ(recover.exitCode, 0u) << recover.standardOutput << recover.standardError;
    auto after = Snapshot(folder);
    after.erase(L"j1.journal");
    after.erase(L"u1.journal");
    EXPECT_EQ(after, renamed) << Describe(after);
}

TEST_F(JournalFrontTest, OneRunOfAUsersAtATime)
{
    Make(L"a.txt", "a");
    Make(L"qms3.tmp", "moved");
    const std::wstring unfinished = At(L"unfinished.journal");
    WriteFileBytes(unfinished, Header() + AsideRecords(Utf8(At(L"b.txt")), Utf8(At(L"qms3.tmp")), IdentityOf(At(L"qms3.tmp"))));
    const std::wstring lockPath = FolderOf(DefaultJournalFolder()) + L"\\QuillmossRename.lock";
    CreateDirectoryW(FolderOf(lockPath).c_str(), nullptr);
    {
        // Another run holds the lock, as the program does, for as long as it runs.
        const UniqueHandle held(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held.IsValid());
        for (const std::wstring& arguments : {std::wstring(L"a.txt"), std::wstring(L"--no-journal a.txt"), L"--recover " + Quoted(unfinished),
                                            L"--undo " + Quoted(unfinished)}) {
            const ProcessRun run = Run(arguments);
            EXPECT_EQ(run.exitCode, 75u) << run.standardError;
            EXPECT_NE(run.standardError.find("another rename, undo or recovery of yours is running"), std::string::npos)
                << run.standardError;
            EXPECT_EQ(run.standardOutput, "");
        }
        // A dry run changes nothing, and goes ahead.
        EXPECT_EQ(Run(L"--dry-run a.txt").exitCode, 0u);
        EXPECT_EQ(Run(L"--recover --dry-run " + Quoted(unfinished)).exitCode, 0u);
        EXPECT_EQ(ReadFileBytes(At(L"a.txt")), "a");
        EXPECT_EQ(ReadFileBytes(At(L"qms3.tmp")), "moved");
    }
    EXPECT_EQ(Run(L"--recover " + Quoted(unfinished)).exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"b.txt")), "moved");
    EXPECT_EQ(Run(L"--no-journal a.txt").exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "a");
}

TEST_F(JournalFrontTest, AnUndoNeverAsksAboutOrRecyclesAFileItLeftAlone)
{
    // x.txt took A.txt and A.txt took B.txt; then A.txt was replaced by someone's file.
    Make(L"x.txt", "x");
    Make(L"A.txt", "a");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"x.txt", L"A.txt"}).exitCode, 0u);
    ASSERT_TRUE(DeleteFileW(At(L"A.txt").c_str()));
    Make(L"A.txt", "someone's");

    const std::string expected = "changed since the batch, left alone: " + Utf8(At(L"A.txt")) + " (old name: " +
                                 Utf8(At(L"x.txt")) + ")\n" + "left alone, its old name is held by a file left alone: " +
                                 Utf8(At(L"B.txt")) + " (old name: " + Utf8(At(L"A.txt")) + ")\n";
    const ProcessRun dryRun = Run(L"--undo --dry-run " + Quoted(j1));
    EXPECT_EQ(dryRun.standardOutput, expected + "would undo: 0 back to their old names, 2 left\n");

    MessageBoxAnswerer answerer(IDYES);
    const ProcessRun undo = Run(L"--no-journal --undo " + Quoted(j1));
    EXPECT_EQ(answerer.Stop().size(), 0u);
    EXPECT_EQ(undo.exitCode, 3u);
    EXPECT_EQ(undo.standardOutput, expected);
    EXPECT_EQ(undo.standardError,
              "status=3 SomeFilesFailed operation=12 succeeded=0 failed=2 message=\"2 files failed to rename.\"\n");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "someone's");
    EXPECT_EQ(ReadFileBytes(At(L"B.txt")), "a");
}

TEST_F(JournalFrontTest, AnUndoNeverAsksAboutAFileItLeftAloneWhereverItNowStands)
{
    // In a folder of the batch, which the undo moves back with what it holds: D\b.txt took
    // D\A.txt, D\A.txt took D\B.txt, D became C; then C\A.txt was replaced.
    Make(L"D\\b.txt", "b");
    Make(L"D\\A.txt", "a");
    const std::wstring j1 = At(L"j1.journal");
    ASSERT_EQ(RenameWithJournal(j1, {L"D\\b.txt", L"D\\A.txt", L"D"}).exitCode, 0u);
    ASSERT_EQ(ReadFileBytes(At(L"C\\B.txt")), "a");
    ASSERT_TRUE(DeleteFileW(At(L"C\\A.txt").c_str()));
    Make(L"C\\A.txt", "someone's");
    // Flat, the file left alone moved by hand to another file's old name: x.txt took A.txt,
    // y.txt took B.txt, then A.txt was renamed y.txt.
    Make(L"F\\x.txt", "x");
    Make(L"F\\y.txt", "y");
    const std::wstring j2 = At(L"j2.journal");
    ASSERT_EQ(RenameWithJournal(j2, {L"F\\x.txt", L"F\\y.txt"}).exitCode, 0u);
    ASSERT_TRUE(MoveFileW(At(L"F\\A.txt").c_str(), At(L"F\\y.txt").c_str()));

    MessageBoxAnswerer answerer(IDYES);
    const ProcessRun folderUndo = Run(L"--no-journal --undo " + Quoted(j1));
    const ProcessRun flatUndo = Run(L"--no-journal --undo " + Quoted(j2));
    EXPECT_EQ(answerer.Stop().size(), 0u);
    EXPECT_EQ(folderUndo.exitCode, 3u) << folderUndo.standardOutput << folderUndo.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"D\\A.txt")), "someone's");
    EXPECT_EQ(ReadFileBytes(At(L"D\\B.txt")), "a");
    EXPECT_EQ(flatUndo.exitCode, 3u) << flatUndo.standardOutput << flatUndo.standardError;
    EXPECT_NE(flatUndo.standardOutput.find("left alone, its old name is held by a file left alone: " +
                                           Utf8(At(L"F\\B.txt"))),
              std::string::npos)
        << flatUndo.standardOutput;
    EXPECT_EQ(ReadFileBytes(At(L"F\\y.txt")), "x");
    EXPECT_EQ(ReadFileBytes(At(L"F\\B.txt")), "y");
}

// Only a test's own journals in the default folder, before and after it.
struct DefaultJournalsCleared {
    DefaultJournalsCleared() { Clear(); }
    ~DefaultJournalsCleared() { Clear(); }
    static void Clear()
    {
        for (const std::wstring& name : ListFolder(DefaultJournalFolder())) {
            DeleteFileW((DefaultJournalFolder() + L"\\" + name).c_str());
        }
    }
};

// A journal of the default folder, newer than any a batch of today writes, of a batch that died
// with `oldName` moved aside to `temporaryName`.
std::wstring PlantCutShortBatch(const std::wstring& journalName, const std::wstring& oldName,
                                const std::wstring& temporaryName)
{
    const std::string identity = IdentityOf(oldName);
    EXPECT_TRUE(MoveFileW(oldName.c_str(), temporaryName.c_str()));
    CreateDirectoryW(FolderOf(DefaultJournalFolder()).c_str(), nullptr);
    CreateDirectoryW(DefaultJournalFolder().c_str(), nullptr);
    const std::wstring journal = DefaultJournalFolder() + L"\\" + journalName;
    WriteFileBytes(journal, Header() + AsideRecords(Utf8(oldName), Utf8(temporaryName), identity));
    return journal;
}

TEST_F(JournalFrontTest, ABareUndoUndoesTheNewestBatchOnlyAndHistoryListsEveryBatch)
{
    const DefaultJournalsCleared cleared;
    Make(L"first.txt", "1");
    ASSERT_EQ(Run(L"first.txt").exitCode, 0u);
    Make(L"Later\\second.txt", "2");
    ASSERT_EQ(Run(L"Later\\second.txt").exitCode, 0u);
    const std::vector<std::wstring> journals = ListFolder(DefaultJournalFolder());
    ASSERT_EQ(journals.size(), 2u);
    const std::wstring firstJournal = DefaultJournalFolder() + L"\\" + journals.front();
    const std::wstring secondJournal = DefaultJournalFolder() + L"\\" + journals.back();

    // The newest batch is undone, and nothing else.
    const ProcessRun undo = Run(L"--undo");
    EXPECT_EQ(undo.exitCode, 0u) << undo.standardOutput << undo.standardError;
    EXPECT_NE(undo.standardError.find("QuillmossRename: undoing the batch of the journal " + Utf8(secondJournal) +
                                      " (1 file in " + Utf8(At(L"Later")) + ")\n"),
              std::string::npos)
        << undo.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"Later\\second.txt")), "2");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "1");
    const std::wstring undoJournal = DefaultJournalFolder() + L"\\" + ListFolder(DefaultJournalFolder()).back();

    // Again: the newest batch was undone already. Nothing moves; the batch before it is named, to
    // be undone by name.
    const ProcessRun again = Run(L"--undo");
    EXPECT_EQ(again.exitCode, 2u) << again.standardOutput << again.standardError;
    EXPECT_EQ(again.standardError,
              "QuillmossRename: the newest batch was undone already (journal " + Utf8(secondJournal) + ", undone by " +
                  Utf8(undoJournal) + "); the batch before it with something to undo is " + Utf8(firstJournal) +
                  " (1 file in " + Utf8(folder) + "): to undo that one, run: QuillmossRename --undo \"" +
                  Utf8(firstJournal) + "\"\n");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "1");
    EXPECT_EQ(ReadFileBytes(At(L"Later\\second.txt")), "2");

    // A batch cut short: a bare undo refuses, names the recovery, and leaves the others alone.
    Make(L"Cut\\third.txt", "3");
    const std::wstring cutJournal =
        PlantCutShortBatch(L"2999-01-01 00.00.00.000.journal", At(L"Cut\\third.txt"), At(L"Cut\\qms7e7e.tmp"));
    const ProcessRun refused = Run(L"--undo");
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_EQ(refused.standardError, "QuillmossRename: the newest batch never finished (journal " + Utf8(cutJournal) +
                                         "); put its files back with: QuillmossRename --recover \"" +
                                         Utf8(cutJournal) + "\"\n");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "1");
    EXPECT_EQ(ReadFileBytes(At(L"Cut\\qms7e7e.tmp")), "3");

    // Newest first, each batch's state, what it renamed and its journal.
    const ProcessRun history = Run(L"--history");
    EXPECT_EQ(history.exitCode, 0u);
    const std::vector<std::string> expected = {
        "  cut short  1 file in " + Utf8(At(L"Cut")),
        "    journal: " + Utf8(cutJournal),
        "  done  undo of " + Utf8(secondJournal) + ": 1 file in " + Utf8(At(L"Later")),
        "    journal: " + Utf8(undoJournal),
        "  undone  1 file in " + Utf8(At(L"Later")),
        "    journal: " + Utf8(secondJournal),
        "  done  1 file in " + Utf8(folder),
        "    journal: " + Utf8(firstJournal),
    };
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < history.standardOutput.size();) {
        const std::size_t end = history.standardOutput.find('\n', start);
        lines.push_back(history.standardOutput.substr(start, end - start));
        start = end == std::string::npos ? history.standardOutput.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), expected.size()) << history.standardOutput;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A batch's line starts with when it began: "YYYY-MM-DD HH:MM:SS".
        const std::string tail = i % 2 == 0 && lines[i].size() > 19 ? lines[i].substr(19) : lines[i];
        EXPECT_EQ(tail, expected[i]) << history.standardOutput;
    }
    EXPECT_EQ(Run(L"--recover").exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"Cut\\third.txt")), "3");
}

// A journal's end is read by the same rules wherever it is read: one whose last line only looks
// like an end is no finished batch, in the list of batches either, and what it holds is left
// where it is.
TEST_F(JournalFrontTest, AnEndThatBreaksTheRulesIsNoFinishedBatch)
{
    const DefaultJournalsCleared cleared;
    Make(L"Cut\\third.txt", "3");
    const std::wstring journal =
        PlantCutShortBatch(L"2999-01-01 00.00.00.000.journal", At(L"Cut\\third.txt"), At(L"Cut\\qms7e7e.tmp"));
    WriteFileBytes(journal, ReadFileBytes(journal) + "end\tfinished\n");

    const ProcessRun history = Run(L"--history");
    EXPECT_EQ(history.exitCode, 0u);
    EXPECT_NE(history.standardOutput.find("  cut short  (cannot read the journal)\n"), std::string::npos)
        << history.standardOutput;
    const ProcessRun recover = Run(L"--recover");
    EXPECT_NE(recover.exitCode, 0u);
    EXPECT_NE(recover.standardError.find("damaged at line 6 (the end holds a status or \"recovered\")"), std::string::npos)
        << recover.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"Cut\\qms7e7e.tmp")), "3");
    // Put back by hand, as the person would after reading the journal.
    EXPECT_TRUE(MoveFileW(At(L"Cut\\qms7e7e.tmp").c_str(), At(L"Cut\\third.txt").c_str()));
}

TEST_F(JournalFrontTest, ABareUndoTakesTheNewestBatchOfRenamesWhateverUndosCameAfterIt)
{
    const DefaultJournalsCleared cleared;
    Make(L"zero.txt", "0");
    ASSERT_EQ(Run(L"zero.txt").exitCode, 0u);
    Make(L"One\\one.txt", "1");
    ASSERT_EQ(Run(L"One\\one.txt").exitCode, 0u);
    Make(L"Two\\two.txt", "2");
    ASSERT_EQ(Run(L"Two\\two.txt").exitCode, 0u);
    const std::vector<std::wstring> journals = ListFolder(DefaultJournalFolder());
    ASSERT_EQ(journals.size(), 3u);
    const std::wstring oneJournal = DefaultJournalFolder() + L"\\" + journals[1];
    const std::wstring twoJournal = DefaultJournalFolder() + L"\\" + journals[2];

    // An older batch undone by name: the newest batch is still the one a bare undo undoes.
    ASSERT_EQ(Run(L"--undo " + Quoted(oneJournal)).exitCode, 0u);
    const ProcessRun undo = Run(L"--undo");
    EXPECT_EQ(undo.exitCode, 0u) << undo.standardError;
    EXPECT_NE(undo.standardError.find("undoing the batch of the journal " + Utf8(twoJournal) + " ("), std::string::npos)
        << undo.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"Two\\two.txt")), "2");
    EXPECT_EQ(ReadFileBytes(At(L"One\\one.txt")), "1");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "0");

    // An undo that a file held open stopped undid nothing: the batch is still there to undo.
    Make(L"Three\\three.txt", "3");
    ASSERT_EQ(Run(L"Three\\three.txt").exitCode, 0u);
    {
        const UniqueHandle held(CreateFileW(At(L"Three\\A.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(Run(L"--undo").exitCode, 4u);
    }
    EXPECT_EQ(Run(L"--undo").exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"Three\\three.txt")), "3");

    // A batch a file held open stopped renamed nothing: nothing to undo, and the batch before it
    // is named as what it is.
    Make(L"Four\\four.txt", "4");
    {
        const UniqueHandle held(CreateFileW(At(L"Four\\four.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(Run(L"Four\\four.txt").exitCode, 4u);
    }
    const std::wstring fourJournal = DefaultJournalFolder() + L"\\" + ListFolder(DefaultJournalFolder()).back();
    EXPECT_EQ(Run(L"--undo").standardError,
              "QuillmossRename: the newest batch renamed nothing (journal " + Utf8(fourJournal) +
                  "); the batch before it with something to undo is " + Utf8(DefaultJournalFolder()) + "\\" +
                  Utf8(journals[0]) + " (1 file in " + Utf8(folder) + "): to undo that one, run: QuillmossRename "
                  "--undo \"" + Utf8(DefaultJournalFolder()) + "\\" + Utf8(journals[0]) + "\"\n");
    // So did a batch whose one file was missing: it ended with status 3.
    EXPECT_EQ(Run(L"Four\\no such.txt").exitCode, 3u);
    EXPECT_EQ(Run(L"--undo").exitCode, 2u);
    EXPECT_EQ(ReadFileBytes(At(L"Four\\four.txt")), "4");
    EXPECT_EQ(ReadFileBytes(At(L"A.txt")), "0");

    // A journal named otherwise in the default folder (--journal put it there) is ordered by when
    // it was written, not by its name: the batch after it is still the newest.
    Make(L"Five\\five.txt", "5");
    const std::wstring named = DefaultJournalFolder() + L"\\zzz photos.journal";
    ASSERT_EQ(Run(L"--journal " + Quoted(named) + L" Five\\five.txt").exitCode, 0u);
    Make(L"Six\\six.txt", "6");
    ASSERT_EQ(Run(L"Six\\six.txt").exitCode, 0u);
    EXPECT_EQ(Run(L"--undo").exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"Six\\six.txt")), "6");
    EXPECT_EQ(ReadFileBytes(At(L"Five\\A.txt")), "5");
}

TEST_F(JournalFrontTest, ARecoveryNamesTheOtherBatchCutShortAndNothingToRecoverIsNoError)
{
    const DefaultJournalsCleared cleared;
    Make(L"One\\a.txt", "a");
    Make(L"Two\\b.txt", "b");
    const std::wstring older =
        PlantCutShortBatch(L"2999-01-01 00.00.00.000.journal", At(L"One\\a.txt"), At(L"One\\qms0001.tmp"));
    const std::wstring newer =
        PlantCutShortBatch(L"2999-01-02 00.00.00.000.journal", At(L"Two\\b.txt"), At(L"Two\\qms0002.tmp"));

    const ProcessRun first = Run(L"--recover");
    EXPECT_EQ(first.exitCode, 0u) << first.standardOutput << first.standardError;
    EXPECT_EQ(ReadFileBytes(At(L"Two\\b.txt")), "b");
    EXPECT_EQ(ReadFileBytes(At(L"One\\qms0001.tmp")), "a");
    EXPECT_EQ(first.standardError, "QuillmossRename: recovering the batch of the journal " + Utf8(newer) +
                                       "\nQuillmossRename: another batch never finished, and some of its files may "
                                       "still be under temporary names (journal " +
                                       Utf8(older) + "); to put them back, run: QuillmossRename --recover \"" +
                                       Utf8(older) + "\"\n");

    const ProcessRun second = Run(L"--recover");
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(At(L"One\\a.txt")), "a");
    EXPECT_EQ(second.standardError.find("another batch"), std::string::npos) << second.standardError;

    const ProcessRun none = Run(L"--recover");
    EXPECT_EQ(none.exitCode, 0u) << none.standardError;
    EXPECT_EQ(none.standardOutput, "nothing to recover: no batch of yours was cut short; its journals are kept in " +
                                       Utf8(DefaultJournalFolder()) + "\n");
}

} // namespace
