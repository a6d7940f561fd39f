#include "bulkrename/JournalCommands.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <set>
#include <utility>
#include <vector>

#include "diagnostics/DiagnosticStream.h"
#include "platform/FindHandle.h"
#include "rename/FilesRenamer.h"
#include "rename/FilesRenamerRestore.h"
#include "rename/KeptNames.h"
#include "rename/OperationResult.h"
#include "rename/PathSpelling.h"
#include "rename/RenamePrediction.h"
#include "bulkrename/BatchHistory.h"
#include "bulkrename/Recovery.h"
#include "bulkrename/ReportLine.h"
#include "bulkrename/RunWatcher.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/RunReport.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalReader.h"
#include "rename/journal/RenameJournal.h"

namespace {

bool Exists(const std::wstring& path)
{
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the file the batch renamed stands under the name the batch gave it. A name that differs
// from its old one in case alone reaches the file under either: the name the folder holds tells.
bool AtNameTheBatchGave(const BatchFile& file, KnownVolumes& volumes)
{
    // A file whose identity the journal does not know is never taken for the batch's.
    if (file.identity.empty() || !Exists(file.finalPath) || FileIdentity(file.finalPath, volumes) != file.identity) {
        return false;
    }
    if (!SamePath(file.finalPath, file.oldPath)) {
        return true;
    }
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW(file.finalPath.c_str(), &found));
    return search.IsValid() && NameOf(file.finalPath) == found.cFileName;
}

// Text for the console: UTF-8 bytes.
std::string Utf8(const std::wstring& text)
{
    const std::wstring units = ToUtf8Units(text);
    return {units.begin(), units.end()};
}

void Problem(const std::string& text, const std::wstring& path)
{
    ErrorPrintf("QuillmossRename: %s%s\n", text.c_str(), Utf8(path).c_str());
}

bool LoadJournal(const std::wstring& journalPath, JournalContents& journal)
{
    std::wstring problem;
    if (!ReadJournal(journalPath, journal, problem)) {
        Problem("", problem);
        return false;
    }
    return true;
}

bool Usable(const std::wstring& journalPath, const char* what)
{
    if (journalPath.empty()) {
        Problem(std::string("no journal to ") + what + " in ", DefaultJournalFolder());
        return false;
    }
    if (ProbeJournal(journalPath).state == JournalState::InUse) {
        Problem("a running batch is still writing the journal ", journalPath);
        return false;
    }
    return true;
}

// The files an undo moves, and those it leaves.
struct UndoPlan {
    PathList paths;
    std::vector<std::wstring> names;
    std::int32_t left = 0;
};

// Where the engine gives a file of the undo its old name: in the folder it is in now (a folder of
// the batch moves back with what it holds).
std::wstring Destination(const BatchFile& file)
{
    return FolderOf(file.finalPath) + L"\\" + NameOf(file.oldPath);
}

// Whether the folder at `path` holds, at any depth, an entry with one of `identities` (links and
// junctions are entries, not followed). False for a file.
bool HoldsAnyOf(const std::wstring& path, const std::set<std::string>& identities, KnownVolumes& volumes)
{
    std::vector<std::wstring> pending{path};
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW found{};
        const FindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (!search.IsValid()) {
            continue;
        }
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            std::wstring entry = folder;
            entry += L'\\';
            entry += name;
            if (identities.count(FileIdentity(entry, volumes)) != 0) {
                return true;
            }
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                pending.push_back(entry);
            }
        } while (FindNextFileW(search.Get(), &found));
    }
    return false;
}

// A file left alone keeps the name it has, so the file of the batch whose old name that is cannot
// go back either (nothing that was named as left alone may be asked about or recycled): it keeps
// its name too, which may in turn hold another's old name. Each held path counts as a file that
// keeps its name, with no new path.
void KeepNamesOfFilesLeftAlone(std::vector<BatchFile>& moving, const std::vector<std::wstring>& held, std::int32_t& left)
{
    std::vector<std::wstring> destinations;
    std::vector<std::wstring> names;
    for (const BatchFile& file : moving) {
        destinations.push_back(Destination(file));
        names.push_back(file.finalPath);
    }
    destinations.resize(moving.size() + held.size());
    names.insert(names.end(), held.begin(), held.end());
    std::vector<bool> kept(moving.size(), false);
    for (const std::size_t i : KeepOldNamesFree(destinations, names)) {
        const BatchFile& file = moving[i];
        kept[i] = true;
        ++left;
        ReportLine(L"left alone, its old name is held by a file left alone: ", file.finalPath, L" (old name: ", file.oldPath);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        if (!kept[i]) {
            if (next != i) {
                moving[next] = std::move(moving[i]);
            }
            ++next;
        }
    }
    moving.resize(next);
}

UndoPlan PlanUndo(const JournalContents& journal)
{
    UndoPlan plan;
    std::vector<BatchFile> moving;
    std::vector<std::wstring> held;
    std::set<std::string> leftAlone;
    KnownVolumes volumes;
    bool weakNoted = false;
    for (BatchFile& file : ReplayBatch(journal)) {
        // Exactly: a batch may have changed no more than the case of a name ("a.txt" to "A.txt").
        if (file.finalPath == file.oldPath) {
            continue;
        }
        NoteHowFilesAreToldApart(file.identity, file.finalPath, weakNoted);
        // Only the file the batch renamed goes back; whatever took its name since is left alone.
        if (AtNameTheBatchGave(file, volumes)) {
            moving.push_back(std::move(file));
        } else if (Exists(file.oldPath) && FileIdentity(file.oldPath, volumes) == file.identity) {
            ReportLine(L"already at its old name: ", file.oldPath);
        } else {
            ++plan.left;
            if (!file.identity.empty()) {
                leftAlone.insert(file.identity);
            }
            ReportLine(L"changed since the batch, left alone: ", file.finalPath, L" (old name: ", file.oldPath);
            if (Exists(file.finalPath)) {
                held.push_back(file.finalPath);
            }
        }
    }
    // A file left alone may stand where another is to go back to, under a name of its own choosing,
    // or inside a folder that stands there.
    for (const BatchFile& file : moving) {
        const std::wstring destination = Destination(file);
        if (!leftAlone.empty() && Exists(destination) &&
            (leftAlone.count(FileIdentity(destination, volumes)) != 0 || HoldsAnyOf(destination, leftAlone, volumes))) {
            held.push_back(destination);
        }
    }
    KeepNamesOfFilesLeftAlone(moving, held, plan.left);
    for (BatchFile& file : moving) {
        plan.names.push_back(NameOf(file.oldPath));
        plan.paths.push_back(std::move(file.finalPath));
    }
    return plan;
}

} // namespace

bool OpenOwnJournal(const JournalChoice& choice, const std::string& action, RenameJournal& journal,
                    std::wstring& problem)
{
    const bool created = choice.file.empty() ? journal.CreateIn(DefaultJournalFolder(), action, problem)
                                             : journal.Create(choice.file, action, problem);
    // QM_TEST_JOURNAL_WRITES=N: the journal's writes after the first N fail (see LimitWrites).
    std::array<wchar_t, 32> value{};
    const DWORD length = GetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", value.data(), static_cast<DWORD>(value.size()));
    if (created && length > 0 && length < value.size()) {
        journal.LimitWrites(static_cast<std::size_t>(std::wcstoull(value.data(), nullptr, 10)));
    }
    return created;
}

std::wstring JournalToUndo(std::wstring& what)
{
    const std::wstring folder = DefaultJournalFolder();
    const std::vector<BatchRecord> batches = folder.empty() ? std::vector<BatchRecord>() : BatchesIn(folder);
    // Whatever was cut short is put back first, an undo of something included.
    if (!batches.empty() && batches.back().state == BatchRecord::State::Running) {
        Problem("a running batch is still writing the journal ", batches.back().journal);
        return {};
    }
    if (!batches.empty() && batches.back().state == BatchRecord::State::CutShort) {
        const std::string path = Utf8(batches.back().journal);
        ErrorPrintf("QuillmossRename: the newest batch never finished (journal %s); put its files back with: "
                    "QuillmossRename --recover \"%s\"\n",
                    path.c_str(), path.c_str());
        return {};
    }
    // An undo is no batch of its own here: it marks the batch it undid.
    const int newest = BatchBefore(batches, batches.size());
    if (newest < 0) {
        Problem("no batch to undo in ", folder);
        return {};
    }
    const BatchRecord& batch = batches[static_cast<std::size_t>(newest)];
    const std::string path = Utf8(batch.journal);
    switch (batch.state) {
    case BatchRecord::State::Done: {
        const BatchSummary summary = SummaryOf(batch.journal);
        if (!summary.readable || summary.renamed > 0) {
            // A journal that cannot be read is refused by the undo itself, saying why.
            what = Described(summary);
            return batch.journal;
        }
        ErrorPrintf("QuillmossRename: the newest batch renamed nothing (journal %s)", path.c_str());
        break;
    }
    case BatchRecord::State::Undone:
        ErrorPrintf("QuillmossRename: the newest batch was undone already (journal %s, undone by %s)", path.c_str(),
                    Utf8(batch.undoneBy).c_str());
        break;
    case BatchRecord::State::Recovered:
        ErrorPrintf("QuillmossRename: the newest batch was cut short and its files were put back by a recovery "
                    "(journal %s)",
                    path.c_str());
        break;
    case BatchRecord::State::CutShort:
    case BatchRecord::State::Running:
        ErrorPrintf("QuillmossRename: the newest batch never finished (journal %s); put its files back with: "
                    "QuillmossRename --recover \"%s\"\n",
                    path.c_str(), path.c_str());
        return {};
    }
    // Nothing of the newest batch is left to undo: the newest one before it that has something to
    // undo is named, to be undone by name.
    for (int k = BatchBefore(batches, static_cast<std::size_t>(newest)); k >= 0;
         k = BatchBefore(batches, static_cast<std::size_t>(k))) {
        const BatchRecord& earlier = batches[static_cast<std::size_t>(k)];
        if (earlier.state != BatchRecord::State::Done) {
            continue;
        }
        const BatchSummary summary = SummaryOf(earlier.journal);
        if (summary.renamed > 0) {
            const std::string earlierPath = Utf8(earlier.journal);
            ErrorPrintf("; the batch before it with something to undo is %s (%s): to undo that one, run: "
                        "QuillmossRename --undo \"%s\"\n",
                        earlierPath.c_str(), Utf8(Described(summary)).c_str(), earlierPath.c_str());
            return {};
        }
    }
    WriteError("; no batch before it has anything to undo\n");
    return {};
}

std::wstring JournalToRecover()
{
    const std::wstring folder = DefaultJournalFolder();
    const std::vector<BatchRecord> batches = folder.empty() ? std::vector<BatchRecord>() : BatchesIn(folder);
    for (std::size_t k = batches.size(); k-- > 0;) {
        if (batches[k].state == BatchRecord::State::CutShort) {
            return batches[k].journal;
        }
    }
    return {};
}

int RunRecover(const std::wstring& journalPath, bool dryRun)
{
    if (journalPath.empty()) {
        ReportLine(L"nothing to recover: no batch of yours was cut short; its journals are kept in ", DefaultJournalFolder());
        return 0;
    }
    JournalContents journal;
    if (!Usable(journalPath, "recover") || !LoadJournal(journalPath, journal)) {
        return badUsageExitCode;
    }
    if (journal.finished) {
        ReportLine(L"nothing to recover: the batch finished: ", journalPath);
        return 0;
    }
    Recovery recovery(journal, dryRun);
    recovery.Run();
    // The end goes where the last whole record ends: after a lost tail it would not be read.
    if (!dryRun && recovery.Left() == 0 &&
        !AppendJournalRecord(journalPath, journal.intactLength, std::string(recordEnd) + "\t" + endRecovered)) {
        Problem("put back, but cannot mark the journal recovered: ", journalPath);
    }
    DiagnosticStream() << (dryRun ? L"would recover: " : L"recovered: ") << recovery.PutBack() << L" put back, "
                       << recovery.Removed() << L" placeholders removed, " << recovery.Left() << L" left" << std::endl;
    // One recovery puts back one batch: any other cut short is named, with its own command.
    DiagnosticStream().flush();
    WarnOfUnfinishedJournals("another", journalPath);
    return recovery.Left() == 0 ? 0 : SomeFilesFailed;
}

int RunUndo(const std::wstring& journalPath, bool dryRun, const JournalChoice& ownJournal, bool verbose)
{
    JournalContents journal;
    if (!Usable(journalPath, "undo") || !LoadJournal(journalPath, journal)) {
        return badUsageExitCode;
    }
    if (!journal.finished) {
        const std::string path = Utf8(journalPath);
        ErrorPrintf("QuillmossRename: the batch of %s never finished; put its files back with: "
                                   "QuillmossRename --recover \"%s\"\n", path.c_str(), path.c_str());
        return badUsageExitCode;
    }

    UndoPlan plan = PlanUndo(journal);
    // The undo itself, on an overlay of the disk: each line is what the run will do.
    const RenamePrediction prediction =
        dryRun ? PredictRestore(plan.paths, plan.names) : RenamePrediction();
    std::int32_t back = 0;
    std::int32_t refused = 0;
    for (std::size_t i = 0; i < prediction.files.size(); ++i) {
        const RenamePrediction::File& file = prediction.files[i];
        switch (file.fate) {
        case RenamePrediction::Fate::Renamed:
            ReportLine(L"", plan.paths[i], L" -> ", file.finalPath, L"");
            ++back;
            break;
        case RenamePrediction::Fate::Missing:
            ReportLine(L"missing: ", plan.paths[i]);
            ++refused;
            break;
        case RenamePrediction::Fate::Refused:
            ReportLine(L"refused: ", plan.paths[i], L" (", file.reason);
            ++refused;
            break;
        }
    }
    for (const JournalStep& step : journal.steps) {
        if (step.kind == recordRecycle && step.outcome == JournalStep::Outcome::Done) {
            ReportLine(L"stays in the recycle bin: ", step.from);
        }
    }
    if (dryRun) {
        // The engine probes every file before it moves any, and stops at the first one open.
        if (!prediction.open.empty()) {
            ReportLine(L"open: ", prediction.open);
            DiagnosticStream() << L"would undo nothing: a file of the batch is open" << std::endl;
            return 0;
        }
        if (!prediction.unplaced.empty() || !prediction.cannotMoveAside.empty()) {
            if (!prediction.unplaced.empty()) {
                ReportLine(L"no folder holds: ", prediction.unplaced);
            } else {
                ReportLine(L"cannot move aside: ", prediction.cannotMoveAside, L" (", prediction.cannotMoveAsideReason);
            }
            DiagnosticStream() << L"would undo nothing: a file of the batch cannot be moved aside" << std::endl;
            return 0;
        }
        for (const std::wstring& taken : prediction.taken) {
            ReportLine(L"taken: ", taken);
        }
        DiagnosticStream() << L"would undo: " << back << L" back to their old names, " << plan.left + refused
                           << L" left" << std::endl;
        if (!prediction.taken.empty()) {
            DiagnosticStream() << L"would ask once; after Yes what is taken goes to the recycle bin, after No "
                                  L"nothing is undone"
                               << std::endl;
        }
        return 0;
    }

    OperationResult result;
    SetOperationResult(result, Succeeded, FilesRename, L"", 0, 0);
    RenameJournal own;
    RunWatcher watcher(ownJournal.none ? nullptr : &own, plan.paths.size(), verbose);
    JournalOfRun ofRun;
    if (!plan.paths.empty()) {
        std::wstring problem;
        const std::string action = std::string("undo\t") + JournalText(journalPath);
        if (!ownJournal.none && !OpenOwnJournal(ownJournal, action, own, problem)) {
            Problem("nothing was renamed: ", problem);
            return journalExitCode;
        }
        FilesRenamerRestore restore(nullptr, plan.paths, std::move(plan.names));
        if (watcher.Watching()) {
            restore.Observe(watcher);
        }
        restore.Rename(result);
        if (!ownJournal.none) {
            ofRun = {own.Path(), own.Finish(result)};
        }
        watcher.Finish();
    }
    // A file left alone is one the undo did not do.
    if (plan.left > 0 && (result.statusCode == Succeeded || result.statusCode == SomeFilesFailed)) {
        const std::int32_t failed = result.failedCount + plan.left;
        const std::wstring message = std::to_wstring(failed) + L" files failed to rename.";
        SetOperationResult(result, SomeFilesFailed, FilesRename, message.c_str(), result.succeededCount, failed);
    }
    DiagnosticStream().flush();
    ReportEndOfRun(result, watcher, verbose, ofRun, "undo", [&plan] { NameOpenFile(plan.paths); });
    return result.statusCode;
}

void WarnOfUnfinishedJournals(const char* which, const std::wstring& except)
{
    const std::wstring folder = DefaultJournalFolder();
    if (folder.empty()) {
        return;
    }
    for (const std::wstring& journal : JournalsIn(folder)) {
        if (ProbeJournal(journal).state == JournalState::Unfinished && !SamePath(journal, except)) {
            const std::string path = Utf8(journal);
            ErrorPrintf("QuillmossRename: %s batch never finished, and some of its files may still be under temporary "
                        "names (journal %s); to put them back, run: QuillmossRename --recover \"%s\"\n",
                        which, path.c_str(), path.c_str());
        }
    }
}
