#include "rename/FilesRenamer.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "diagnostics/DiagnosticStream.h"
#include "files/FileMachine.h"
#include "files/FileOperation.h"
#include "rename/AsideGroup.h"
#include "rename/KeptNames.h"
#include "rename/OverwriteQuestion.h"
#include "rename/PathResolver.h"
#include "rename/PathSpelling.h"
#include "rename/SourceOrder.h"
#include "rename/UnwindGuard.h"

namespace {

void WriteLine(const wchar_t* text)
{
    DiagnosticStream() << text << std::endl;
}

// Where a rename has no path it may take: the rename then fails.
const std::wstring noPath;

std::int32_t CountOf(const std::vector<std::wstring>& list)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(list.size(), INT32_MAX));
}

// With an observer, phase 1 makes the temporary names of this many files, then moves them: the
// observer can record a group's steps at once instead of one by one, and a group's placeholders
// stay few.
constexpr std::size_t filesPerGroup = 512;

} // namespace

bool CanHoldTemporaryNames(const std::wstring& folder)
{
    return folder.size() <= MAX_PATH - 14;
}

FilesRenamer::FilesRenamer(HWND owner, const PathList& paths) : QuillmossElement(owner), sources(paths)
{
}

FilesRenamer::FilesRenamer(HWND owner, PathList&& paths) : QuillmossElement(owner), sources(std::move(paths))
{
}

void FilesRenamer::Observe(RenameObserver& stepObserver)
{
    announcer.Attach(stepObserver);
}

void FilesRenamer::WorkOn(FileSystem& fileSystem)
{
    files = &fileSystem;
    placeholders.WorkOn(fileSystem);
}

void FilesRenamer::NoteFate(std::size_t s, BatchOutcome::Fate fate, BatchOutcome::Kept why) const
{
    if (outcome == nullptr) {
        return;
    }
    BatchOutcome::Source& source = outcome->sources[GivenPositionOfSource(s)];
    source.fate = fate;
    if (why != BatchOutcome::Kept::NoReason) {
        source.why = why;
    } else if (fate == BatchOutcome::Fate::Kept && source.why == BatchOutcome::Kept::NoReason) {
        source.why = BatchOutcome::Kept::RenameFailed;
    }
}

void FilesRenamer::NoteKept(std::size_t i, BatchOutcome::Kept why) const
{
    if (outcome != nullptr) {
        outcome->sources[GivenPositionOf(i)].why = why;
    }
}

void FilesRenamer::NoteStop(std::size_t s, BatchOutcome::Stop why) const
{
    if (outcome != nullptr) {
        outcome->stop = why;
        outcome->stopSource = GivenPositionOfSource(s);
    }
}

void FilesRenamer::Rename(OperationResult& result)
{
    const std::int32_t sourceCount = CountOf(sources);
    if (outcome != nullptr) {
        *outcome = {};
        outcome->sources.resize(sources.size());
    }

    if (!ResolveSources()) {
        ReportUnexpectedError(result);
        return;
    }
    if (outcome != nullptr) {
        outcome->paths = resolvedSources;
    }
    for (const std::wstring& source : resolvedSources) {
        KeepNamesAlongFromPlaceholders(source);
    }

    for (std::size_t s = 0; s < resolvedSources.size(); ++s) {
        if (files->IsOpen(resolvedSources[s])) {
            NoteStop(s, BatchOutcome::Stop::Open);
            WriteLine(L"FilesRenamer::Rename: Some files are open!");
            SetOperationResult(result, FilesOpen, FilesRename,
                               L"Some of the files are open.\nCan't complete rename operation.", 0, sourceCount);
            return;
        }
    }

    PutContentsFirst();

    // From here on files move. An exception (memory running out, say) must not leave them under
    // names nobody knows: every moved file goes back under its old name first, as on a decline.
    const UnwindGuard putBackOnException([this] { UndoAfterException(); });

    const std::int32_t missing = RenameToTemporaryNames();
    if (missing == -1) {
        PutBackMovedFiles();
        ReportUnexpectedError(result);
        return;
    }

    const std::int32_t computed = ComputeNewNames();
    if (computed == -2) {
        WriteLine(L"FilesRenamer::Rename: User decided not to overwrite existing files. Operation failed!");
        PutBackMovedFiles();
        SetOperationResult(result, UserDeclined, FilesRename, L"", 0, sourceCount);
        return;
    }
    // A subclass that named fewer files than were moved aside broke its contract: there is no
    // new name to give the rest, so nothing is renamed.
    if (computed == -1 || newNames.size() < oldNames.size()) {
        PutBackMovedFiles();
        ReportUnexpectedError(result);
        return;
    }

    // The paths as given are read no more once the new names are chosen: the rest of the batch
    // works on the moved files' own lists, and the memory serves phase 3 instead.
    std::vector<std::wstring>().swap(resolvedSources);
    std::vector<std::wstring>().swap(sources);
    KeepOldNamesOutOfReach();
    const std::int32_t failedRenames = RenameToNewNames();
    stranded.Report();

    // Summed wide: a subclass may count any number of failures.
    const std::int64_t failures = std::int64_t{missing} + computed + failedRenames;
    if (failures <= 0) {
        SetOperationResult(result, Succeeded, FilesRename, L"", sourceCount, 0);
        return;
    }
    const std::int32_t failed = static_cast<std::int32_t>(std::min<std::int64_t>(failures, INT32_MAX));
    const std::wstring message = std::to_wstring(failed) + L" files failed to rename.";
    SetOperationResult(result, SomeFilesFailed, FilesRename, message.c_str(), sourceCount - failed, failed);
}

bool FilesRenamer::ResolveSources()
{
    // A file's temporary and new names are made in the folder it is in, which only the resolved
    // path names: in "C:\D\X/f.txt" the text before the last backslash is the folder's parent.
    // Two ways to one folder (a link, a substituted drive) are one folder, or a file moved aside
    // through one of them is lost to a folder that moves through the other.
    resolvedSources.reserve(sources.size());
    PathResolver resolver;
    for (std::wstring& source : sources) {
        std::wstring resolved;
        if (sourcesSpelled) {
            resolved = resolver.ResolveSpelled(source);
        } else if (!resolver.Resolve(source, resolved)) {
            NoteStop(resolvedSources.size(), BatchOutcome::Stop::NoFolderHolds);
            DiagnosticStream() << L"FilesRenamer::Rename: Can't tell which folder holds ";
            WriteUtf8(source, true, DiagnosticStream());
            return false;
        }
        // Mostly the same text (a front spells its paths before): held once, not twice.
        resolvedSources.push_back(resolved == source ? std::exchange(source, std::wstring()) : std::move(resolved));
    }
    return true;
}

void FilesRenamer::PutContentsFirst()
{
    std::vector<std::size_t> order = ContentsFirstOrder(resolvedSources);
    if (order.empty()) {
        return;
    }
    std::vector<std::wstring> given(sources.size());
    std::vector<std::wstring> resolved(sources.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        given[k] = std::move(sources[order[k]]);
        resolved[k] = std::move(resolvedSources[order[k]]);
    }
    sources = std::move(given);
    resolvedSources = std::move(resolved);
    givenPositions = std::move(order);
}

std::vector<std::size_t> FilesRenamer::NamingOrder() const
{
    std::vector<std::size_t> naming(oldNames.size());
    for (std::size_t i = 0; i < naming.size(); ++i) {
        naming[i] = i;
    }
    if (!givenPositions.empty()) {
        std::sort(naming.begin(), naming.end(),
                  [this](std::size_t a, std::size_t b) { return GivenPositionOf(a) < GivenPositionOf(b); });
    }
    return naming;
}

std::int32_t FilesRenamer::RenameToTemporaryNames()
{
    // Room for every file up front, so that recording a file that has just moved cannot fail.
    temporaryNames.reserve(sources.size());
    oldNames.reserve(sources.size());
    movedSources.reserve(sources.size());
    // Without an observer there is nothing to record at once, and each file's placeholder is made
    // just before the file moves: a group of one.
    const std::size_t largest = announcer.Observed() ? filesPerGroup : 1;
    std::int32_t missing = 0;
    std::vector<AsideGroupEntry> group;
    for (std::size_t s = 0; s < sources.size();) {
        s = GatherAsideGroup(*files, resolvedSources, s, largest, group);
        for (AsideGroupEntry& entry : group) {
            entry.exists = entry.exists && !IsOwnTemporaryName(resolvedSources[entry.source]);
        }
        if (!RenameGroupAside(group, missing)) {
            return -1;
        }
    }
    return missing;
}

bool FilesRenamer::RenameGroupAside(const std::vector<AsideGroupEntry>& group, std::int32_t& missing)
{
    const bool moved = MoveGroupAside(group, missing);
    // A placeholder reached by another way to a folder that a member took along cannot be
    // removed now: it is tried again once the files are back.
    placeholders.End();
    return moved;
}

bool FilesRenamer::MoveGroupAside(const std::vector<AsideGroupEntry>& group, std::int32_t& missing)
{
    std::vector<std::size_t> members;
    for (const AsideGroupEntry& entry : group) {
        if (entry.exists) {
            members.push_back(entry.source);
        }
    }
    // Each member's folder, then each member's move: the observer hears of every temporary name
    // about to be made, and of every move, before the first of them.
    std::vector<RenameObserver::StepPaths> steps(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        const FileMachine record(ownerWindow, resolvedSources[members[k]]);
        record.GetFolder(steps[k].from);
    }
    if (!members.empty() && !announcer.AnnounceRun(RenameObserver::Step::TemporaryName, steps)) {
        return false;
    }
    // The temporary names, up to the first that cannot be made (or recorded): that member stops
    // the batch once the members before it have moved, as it would have in a group of its own.
    placeholders.Begin(members.size());
    std::size_t made = 0;
    bool recorded = true;
    BatchOutcome::Stop unmade = BatchOutcome::Stop::MoveAsideFailed;
    for (; made < members.size(); ++made) {
        const std::wstring& folder = steps[made].from;
        recorded = announcer.Announce(RenameObserver::Step::TemporaryName, folder, {});
        if (!recorded) {
            break;
        }
        if (!CanHoldTemporaryNames(folder) || !placeholders.Make(folder)) {
            unmade = CanHoldTemporaryNames(folder) ? BatchOutcome::Stop::NoTemporaryName
                                                   : BatchOutcome::Stop::FolderTooLongForTemporaryNames;
            announcer.Report(RenameObserver::Step::TemporaryName, folder, {}, false);
            break;
        }
    }
    steps.resize(made);
    for (std::size_t k = 0; k < made; ++k) {
        steps[k] = {resolvedSources[members[k]], placeholders.Path(k)};
    }
    if (made > 0 && !announcer.AnnounceRun(RenameObserver::Step::MoveAside, steps)) {
        return false;
    }

    std::size_t k = 0;
    for (const AsideGroupEntry& entry : group) {
        if (!entry.exists) {
            ReportMissing(entry.source, missing);
            continue;
        }
        if (k == made) {
            NoteStop(entry.source, unmade);
            if (recorded) {
                WriteLine(L"FilesRenamer::Rename: GetTempFileName failed!");
            }
            return false;
        }
        if (!MoveOneAside(entry.source, k++, missing)) {
            return false;
        }
    }
    return true;
}

void FilesRenamer::KeepFromPlaceholders(const std::wstring& name)
{
    if (IsTemporaryName(name)) {
        placeholders.Avoid(name);
    }
}

void FilesRenamer::KeepNamesAlongFromPlaceholders(const std::wstring& path)
{
    for (std::size_t start = path.find(L'\\'); start != std::wstring::npos;) {
        const std::size_t end = path.find(L'\\', start + 1);
        KeepFromPlaceholders(path.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1));
        start = end;
    }
}

bool FilesRenamer::IsOwnTemporaryName(const std::wstring& source) const
{
    if (!IsTemporaryName(NameOf(source))) {
        return false;
    }
    return std::any_of(temporaryNames.begin(), temporaryNames.end(),
                       [&source](const std::wstring& temporaryName) { return SamePath(temporaryName, source); });
}

void FilesRenamer::ReportMissing(std::size_t s, std::int32_t& missing) const
{
    NoteFate(s, BatchOutcome::Fate::Missing);
    DiagnosticStream() << L"1. File doesn't exist: ";
    WriteUtf8(GivenPath(s), true, DiagnosticStream());
    ++missing;
}

bool FilesRenamer::MoveOneAside(std::size_t s, std::size_t k, std::int32_t& missing)
{
    const std::wstring& source = resolvedSources[s];
    std::wstring temporaryPath = placeholders.Path(k);
    // A step the system refuses stops the batch here; the reason a dry run can know is the shell's
    // limit on paths.
    const BatchOutcome::Stop refused = ShellAccepts(source) && ShellAccepts(temporaryPath)
                                           ? BatchOutcome::Stop::MoveAsideFailed
                                           : BatchOutcome::Stop::PathTooLongForShell;
    if (!announcer.Announce(RenameObserver::Step::MoveAside, source, temporaryPath)) {
        NoteStop(s, BatchOutcome::Stop::MoveAsideFailed);
        return false;
    }
    // The system created an empty placeholder to reserve the name; the move needs it gone.
    if (!files->ShellDelete(ownerWindow, temporaryPath, false)) {
        NoteStop(s, refused);
        WriteLine(L"FilesRenamer::Rename: DelenteFileOperation failed!");
        // It must not be left behind (the shell refuses, for one, a name too long for its
        // buffers), and is gone before the step is recorded as failed: a recovery leaves a
        // failed step alone.
        placeholders.Remove(k);
        announcer.Report(RenameObserver::Step::MoveAside, source, temporaryPath, false);
        return false;
    }
    placeholders.Release(k);

    if (!movedFiles.KeepsInReach(source, temporaryPath, longestShellPath)) {
        NoteFate(s, BatchOutcome::Fate::Kept, BatchOutcome::Kept::PathsInsideTooLong);
        announcer.Report(RenameObserver::Step::MoveAside, source, temporaryPath, false);
        DiagnosticStream() << L"FilesRenamer::Rename: Not moved, paths inside would grow too long: ";
        WriteUtf8(GivenPath(s), true, DiagnosticStream());
        ++missing;
        return true;
    }
    // Copied before the move: once the file has moved, recording it must not need memory.
    std::wstring oldName = source;
    const bool moved = files->ShellRename(ownerWindow, source, temporaryPath);
    announcer.Report(RenameObserver::Step::MoveAside, source, temporaryPath, moved);
    if (!moved) {
        NoteStop(s, refused);
        WriteLine(L"FilesRenamer::Rename: RenameFileOperation failed!");
        return false;
    }

    temporaryNames.push_back(std::move(temporaryPath));
    oldNames.push_back(std::move(oldName));
    movedSources.push_back(s);
    movedFiles.Added();
    return true;
}

bool FilesRenamer::HoldsMovedFiles(const std::wstring& path) const
{
    return movedFiles.HoldsAny(path);
}

void FilesRenamer::NoteTakenPath(std::size_t i, std::wstring& newPath, std::vector<std::wstring>& takenPaths)
{
    // Every file of the batch has left its old name, so whatever stands here is outside it.
    if (!files->Exists(newPath)) {
        return;
    }
    // A link there leads to a folder that may hold them; recycling the link may take that along.
    std::wstring target;
    if (HoldsMovedFiles(newPath) || (files->LinkTarget(newPath, target) && HoldsMovedFiles(target))) {
        NoteKept(i, BatchOutcome::Kept::BatchFolderAtNewPath);
        newPath.clear();
    } else if (!HasRecycleBin(FolderOf(newPath))) {
        // What the person is asked about goes to the recycle bin or stays: never gone for good.
        NoteKept(i, BatchOutcome::Kept::NoRecycleBin);
        newPath.clear();
    } else {
        takenPaths.push_back(newPath);
    }
}

bool FilesRenamer::HasRecycleBin(const std::wstring& folder)
{
    // Asked once a volume: the system counts what a bin holds to answer, seconds for a full one.
    const std::wstring root = files->VolumeOf(folder);
    if (root.empty()) {
        return false;
    }
    for (const auto& [volume, hasBin] : recycleBins) {
        if (SamePath(volume, root)) {
            return hasBin;
        }
    }
    const bool hasBin = files->HasRecycleBin(root);
    recycleBins.emplace_back(root, hasBin);
    return hasBin;
}

std::int32_t FilesRenamer::ConfirmOverwrite(const std::vector<std::wstring>& takenPaths, std::int32_t value)
{
    const std::int32_t answered = AskToReplaceTakenPaths(*files, ownerWindow, takenPaths, announcer);
    return answered == 0 ? value : answered;
}

void FilesRenamer::KeepOldNamesOutOfReach()
{
    bool anyKept = false;
    for (std::size_t i = 0; i < oldNames.size() && !anyKept; ++i) {
        anyKept = TargetOf(i).empty();
    }
    if (!anyKept) {
        return;
    }
    // A new path in another folder is never taken: cleared, it is what it means, and the new paths
    // need no copy of their own to be kept free of old names.
    newNames.resize(oldNames.size());
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        if (TargetOf(i).empty()) {
            newNames[i].clear();
        }
    }
    for (const std::size_t i : KeepOldNamesFree(newNames, oldNames)) {
        NoteKept(i, BatchOutcome::Kept::KeptNameAtNewPath);
    }
}

const std::wstring& FilesRenamer::TargetOf(std::size_t i) const
{
    // A rename never takes a file out of its folder, whatever new path the naming step gave.
    return SamePath(FolderOf(newNames[i]), FolderOf(temporaryNames[i])) ? newNames[i] : noPath;
}

std::int32_t FilesRenamer::RenameToNewNames()
{
    // Position i of the three lists describes one file; walking by index keeps a batch linear.
    renamedToNewNames.assign(temporaryNames.size(), false);
    // Every rename is known now: the observer hears of them a run at a time, before the first.
    bool runAnnounced = true;
    std::size_t announcedEnd = settledCount;
    std::int32_t failed = 0;
    while (settledCount < temporaryNames.size()) {
        const std::size_t i = settledCount;
        if (i == announcedEnd) {
            runAnnounced =
                announcer.AnnounceRenames(i, [this](std::size_t k) -> const std::wstring& { return TargetOf(k); });
            announcedEnd = std::min(i + StepAnnouncer::stepsPerRun, temporaryNames.size());
        }
        const std::wstring& target = TargetOf(i);
        bool renamed = false;
        if (runAnnounced && announcer.Announce(RenameObserver::Step::Rename, temporaryNames[i], target)) {
            renamed = files->ShellRename(ownerWindow, temporaryNames[i], target);
            announcer.Report(RenameObserver::Step::Rename, temporaryNames[i], target, renamed);
        }
        NoteFate(movedSources[i], renamed ? BatchOutcome::Fate::Renamed : BatchOutcome::Fate::Kept);
        if (renamed) {
            renamedToNewNames[i] = true;
            ++settledCount;
            stranded.FollowMovedFolder(temporaryNames[i], newNames[i]);
        } else {
            failed += FreeOldName(i);
            MoveBack(i);
            ++settledCount;
            ++failed;
        }
    }
    return failed;
}

std::size_t FilesRenamer::RenamedTo(const std::wstring& path)
{
    // Indexed only once a file must go back, and each file once: a batch that puts no file back
    // pays nothing.
    for (; indexedRenames < settledCount; ++indexedRenames) {
        if (renamedToNewNames[indexedRenames]) {
            renamedAt.At(newNames[indexedRenames]) = indexedRenames;
        }
    }
    const std::size_t* found = renamedAt.Find(path);
    return found != nullptr && renamedToNewNames[*found] ? *found : noFile;
}

std::int32_t FilesRenamer::FreeOldName(std::size_t i)
{
    // The chain of files whose new names are the old names before them; the last one's old name
    // is free. Each name is one file's new name, so the chain never comes round.
    std::vector<std::size_t> chain;
    try {
        for (std::size_t holder = RenamedTo(oldNames[i]); holder != noFile; holder = RenamedTo(oldNames[holder])) {
            chain.push_back(holder);
            if (chain.size() > settledCount) {
                return 0;
            }
        }
    } catch (const std::bad_alloc&) {
        // Without the index the file stays under its temporary name, where a recovery finds it.
        return 0;
    }
    // Something outside the batch took the last old name since: the chain would end with a renamed
    // file under a temporary name instead of this one.
    if (chain.empty() || files->Exists(oldNames[chain.back()])) {
        return 0;
    }
    std::int32_t gaveBack = 0;
    for (auto j = chain.rbegin(); j != chain.rend(); ++j) {
        announcer.Announce(RenameObserver::Step::Return, newNames[*j], temporaryNames[*j]);
        const bool returned = files->ShellRename(ownerWindow, newNames[*j], temporaryNames[*j]);
        announcer.Report(RenameObserver::Step::Return, newNames[*j], temporaryNames[*j], returned);
        if (!returned) {
            // It keeps the name (a file open inside it, say); the files before it in the chain
            // cannot have theirs back.
            break;
        }
        renamedToNewNames[*j] = false;
        stranded.FollowMovedFolder(newNames[*j], temporaryNames[*j]);
        NoteFate(movedSources[*j], BatchOutcome::Fate::Kept, BatchOutcome::Kept::GaveNameBack);
        ++gaveBack;
        if (!MoveBack(*j)) {
            break;
        }
    }
    return gaveBack;
}

bool FilesRenamer::MoveBack(std::size_t i)
{
    // A file goes back whether or not the step could be recorded: its old name is where it belongs.
    announcer.Announce(RenameObserver::Step::MoveBack, temporaryNames[i], oldNames[i]);
    const bool movedBack = files->ShellRename(ownerWindow, temporaryNames[i], oldNames[i]);
    announcer.Report(RenameObserver::Step::MoveBack, temporaryNames[i], oldNames[i], movedBack);
    if (movedBack) {
        stranded.Returned(temporaryNames[i]);
        stranded.FollowMovedFolder(temporaryNames[i], oldNames[i]);
    } else {
        stranded.Add(temporaryNames[i], oldNames[i]);
    }
    return movedBack;
}

void FilesRenamer::PutBackMovedFiles()
{
    for (std::size_t announcedEnd = settledCount; settledCount < temporaryNames.size(); ++settledCount) {
        if (settledCount == announcedEnd) {
            announcedEnd = announcer.AnnounceMoveBacks(settledCount);
        }
        MoveBack(settledCount);
    }
    // Every file is back where it was: a placeholder that could not be removed is where it was
    // made again.
    placeholders.RetryStuck();
    stranded.Report();
}

void FilesRenamer::UndoAfterException()
{
    const std::size_t settled = std::min(settledCount, renamedToNewNames.size());
    for (std::size_t i = settled, announcedFrom = settled; i-- > 0;) {
        if (renamedToNewNames[i]) {
            if (i < announcedFrom) {
                announcedFrom = announcer.AnnounceReturns(i, renamedToNewNames);
            }
            announcer.Announce(RenameObserver::Step::Return, newNames[i], temporaryNames[i]);
            announcer.Report(RenameObserver::Step::Return, newNames[i], temporaryNames[i],
                             files->ShellRename(ownerWindow, newNames[i], temporaryNames[i]));
            renamedToNewNames[i] = false;
        }
    }
    // Of the settled files, those just returned and any whose way back the exception cut short are
    // aside; the rest are home already, and moving them again would name them as left behind.
    for (std::size_t i = 0; i < settled; ++i) {
        if (files->Exists(temporaryNames[i])) {
            MoveBack(i);
        }
    }
    PutBackMovedFiles();
}

void FilesRenamer::ReportUnexpectedError(OperationResult& result)
{
    WriteLine(L"FilesRenamer::Rename: Unexpected error!");
    SetOperationResult(result, UnexpectedError, FilesRename, L"An unexpected error occured.", 0, 0);
}
