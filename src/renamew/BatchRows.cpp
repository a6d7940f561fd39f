#include "renamew/BatchRows.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "rename/PathSpelling.h"
#include "bulkrename/RunWatcher.h"

namespace {

using Kind = BatchRow::Kind;
using Fate = RenamePrediction::Fate;

std::size_t CountOf(const std::vector<BatchRow>& rows, Kind kind)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [kind](const BatchRow& row) { return row.kind == kind; }));
}

// "1 file", "1,234 files"
std::wstring Files(std::size_t count)
{
    return GroupedNumber(count) + (count == 1 ? L" file" : L" files");
}

// What stops a batch, as the row of the file that stops it says it.
std::wstring StopReason(const RenamePrediction& prediction)
{
    if (!prediction.unplaced.empty()) {
        return L"no folder holds it";
    }
    if (!prediction.open.empty()) {
        return L"open in another program";
    }
    return L"cannot be moved to a temporary name: " + prediction.cannotMoveAsideReason;
}

const std::wstring& StopSource(const RenamePrediction& prediction)
{
    if (!prediction.unplaced.empty()) {
        return prediction.unplaced;
    }
    return prediction.open.empty() ? prediction.cannotMoveAside : prediction.open;
}

} // namespace

std::wstring RowText(const BatchRow& row, RowColumn column)
{
    switch (column) {
    case RowColumn::Name: return row.path.empty() ? std::wstring() : NameOf(row.path);
    case RowColumn::Folder: return row.path.empty() ? std::wstring() : FolderOf(row.path);
    case RowColumn::NewName:
        if (row.finalPath.empty()) {
            return {};
        }
        return SamePath(FolderOf(row.finalPath), FolderOf(row.path)) ? NameOf(row.finalPath) : row.finalPath;
    case RowColumn::WhatHappens: break;
    }
    switch (row.kind) {
    case Kind::WillRename: return L"will be renamed";
    case Kind::WillReplace: return L"will replace what stands there (you will be asked)";
    case Kind::Missing: return L"missing: not there, or listed twice";
    case Kind::Refused: return L"refused: " + row.reason;
    case Kind::Stopped:
        return row.reason.empty() ? L"not renamed: another file stops the batch" : L"stops the batch: " + row.reason;
    case Kind::Renamed: return L"renamed";
    case Kind::Restored: return L"back under its old name";
    case Kind::Kept: return L"kept its name: " + row.reason;
    case Kind::NotRenamed: return row.reason.empty() ? L"not renamed" : L"not renamed: " + row.reason;
    case Kind::LeftAlone: return L"left alone: " + row.reason;
    case Kind::Reported: return row.reason;
    }
    return {};
}

std::vector<BatchRow> PredictionRows(const PathList& paths, const RenamePrediction& prediction)
{
    std::vector<BatchRow> rows(paths.size());
    const bool stops = prediction.files.size() != paths.size();
    const std::wstring& stopSource = StopSource(prediction);
    // The question lists each taken path once; a row looks its new path up without case, as Windows
    // names files.
    std::unordered_set<std::wstring> taken;
    for (const std::wstring& path : prediction.taken) {
        taken.insert(CaseFolded(path));
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        BatchRow& row = rows[i];
        row.path = paths[i];
        if (stops) {
            row.kind = Kind::Stopped;
            if (paths[i] == stopSource) {
                row.reason = StopReason(prediction);
            }
            continue;
        }
        const RenamePrediction::File& file = prediction.files[i];
        switch (file.fate) {
        case Fate::Renamed:
            row.kind = taken.count(CaseFolded(file.finalPath)) != 0 ? Kind::WillReplace : Kind::WillRename;
            row.finalPath = file.finalPath;
            break;
        case Fate::Missing: row.kind = Kind::Missing; break;
        case Fate::Refused:
            row.kind = Kind::Refused;
            row.reason = file.reason;
            break;
        }
    }
    return rows;
}

std::vector<BatchRow> UndoRows(const UndoPlan& plan, const RenamePrediction& prediction)
{
    std::vector<BatchRow> rows = PredictionRows(plan.paths, prediction);
    for (const UndoNote& note : plan.notes) {
        BatchRow row;
        row.kind = Kind::LeftAlone;
        row.path = note.path;
        switch (note.kind) {
        // Said in the summary, not a file of its own.
        case UndoNote::Kind::WeakIdentities: continue;
        case UndoNote::Kind::AlreadyBack:
            row.path = note.oldPath;
            row.reason = L"already at its old name";
            break;
        case UndoNote::Kind::ChangedSince:
            row.reason = L"changed since the batch (its old name was " + NameOf(note.oldPath) + L")";
            break;
        case UndoNote::Kind::OldNameHeld:
            row.reason = L"its old name " + NameOf(note.oldPath) + L" is held by a file left alone";
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BatchRow> OutcomeRows(const PathList& paths, const BatchOutcome& outcome,
                                  const std::vector<BatchFile>& renamed, RunEnding ending)
{
    // The moves name each file by the one spelling the engine gave it, as its outcome does.
    std::unordered_map<std::wstring, const std::wstring*> endedAt;
    for (const BatchFile& file : renamed) {
        endedAt[file.oldPath] = &file.finalPath;
    }
    std::vector<BatchRow> rows(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        BatchRow& row = rows[i];
        row.path = paths[i];
        const bool known = i < outcome.sources.size();
        const BatchOutcome::Fate fate = known ? outcome.sources[i].fate : BatchOutcome::Fate::NotReached;
        switch (fate) {
        case BatchOutcome::Fate::Renamed: {
            row.kind = ending.undo ? Kind::Restored : Kind::Renamed;
            const auto ended = endedAt.find(outcome.paths[i]);
            row.finalPath = ended == endedAt.end() ? outcome.paths[i] : *ended->second;
            break;
        }
        case BatchOutcome::Fate::Missing: row.kind = Kind::Missing; break;
        case BatchOutcome::Fate::Kept: {
            const BatchOutcome::Kept why =
                outcome.sources[i].why == BatchOutcome::Kept::NoReason ? BatchOutcome::Kept::RenameFailed
                                                                       : outcome.sources[i].why;
            row.kind = Kind::Kept;
            row.reason = ReasonText(why);
            // Once the person cancelled, the engine's renames were refused: the file was not
            // renamed because of that (or gave its new name back to one that was not), unless
            // some rename had failed on its own too.
            if (ending.cancelled && (why == BatchOutcome::Kept::RenameFailed || why == BatchOutcome::Kept::GaveNameBack)) {
                row.kind = ending.renameFailed ? Kind::Kept : Kind::NotRenamed;
                row.reason = ending.renameFailed ? row.reason + L", or you cancelled" : L"you cancelled";
            }
            break;
        }
        case BatchOutcome::Fate::NotReached:
            row.kind = Kind::NotRenamed;
            if (ending.cancelled) {
                row.reason = L"you cancelled";
            } else if (outcome.stop != BatchOutcome::Stop::None && outcome.stopSource == i) {
                row.reason = ReasonText(outcome.stop);
            }
            break;
        }
    }
    return rows;
}

bool PreviewStops(const std::vector<BatchRow>& rows)
{
    return !rows.empty() && rows.front().kind == Kind::Stopped;
}

bool EveryFileGoesBack(const std::vector<BatchRow>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const BatchRow& row) { return row.kind == Kind::WillRename; });
}

std::wstring PreviewSummary(const std::vector<BatchRow>& rows, const wchar_t* verb)
{
    if (rows.empty()) {
        return L"Nothing to " + std::wstring(verb) + L".";
    }
    if (PreviewStops(rows)) {
        const auto stop = std::find_if(rows.begin(), rows.end(), [](const BatchRow& row) { return !row.reason.empty(); });
        std::wstring text = L"Nothing can be renamed";
        if (stop != rows.end()) {
            text += L": " + stop->path + L" " + (stop->reason == L"open in another program" ? L"is " : L"") + stop->reason;
        }
        return text + L"; the batch would stop before anything moves.";
    }
    const std::size_t replacing = CountOf(rows, Kind::WillReplace);
    std::wstring text = Files(rows.size()) + L": " + GroupedNumber(CountOf(rows, Kind::WillRename) + replacing) +
                        L" will be renamed";
    const std::size_t missing = CountOf(rows, Kind::Missing);
    const std::size_t refused = CountOf(rows, Kind::Refused);
    const std::size_t left = CountOf(rows, Kind::LeftAlone);
    if (missing > 0) {
        text += L", " + GroupedNumber(missing) + L" missing";
    }
    if (refused > 0) {
        text += L", " + GroupedNumber(refused) + L" refused";
    }
    if (left > 0) {
        text += L", " + GroupedNumber(left) + L" left alone";
    }
    text += L".";
    if (replacing > 0) {
        text += L" Something outside the batch stands at " + GroupedNumber(replacing) +
                (replacing == 1 ? L" new name" : L" new names") +
                L": you will be asked once before it goes to the recycle bin.";
    }
    return text + L" Nothing moves until you press " + verb + L".";
}

std::wstring OutcomeSummary(const OperationResult& result, const std::vector<BatchRow>& rows, bool cancelled,
                            bool undo)
{
    std::wstring text;
    const std::size_t renamed = CountOf(rows, Kind::Renamed) + CountOf(rows, Kind::Restored);
    const std::wstring done = undo ? L" back under their old names" : L" renamed";
    const wchar_t* verb = undo ? L"undo" : L"rename";
    const std::wstring nothing = undo ? L"Nothing was undone" : L"Nothing was renamed";
    if (cancelled) {
        text = renamed == 0 ? L"Cancelled: " + std::wstring(undo ? L"nothing was undone" : L"nothing was renamed") +
                                  L", every file has the name it had."
                            : L"Cancelled: " + Files(renamed) + done + L" before you cancelled, the rest kept their names.";
    } else {
        switch (result.statusCode) {
        case Succeeded: text = L"Done: " + Files(renamed) + done + L"."; break;
        case SomeFilesFailed: text = L"Done, with failures: " + Files(renamed) + done + L"."; break;
        case FilesOpen: text = nothing + L": a file is open in another program."; break;
        case UserDeclined: text = nothing + L": you answered No."; break;
        default: text = nothing + L": a step failed and every file was put back."; break;
        }
    }
    text += L" (";
    text += verb;
    text += L": succeeded " + GroupedNumber(static_cast<std::size_t>(std::max(result.succeededCount, 0)));
    // The engine counts the files whose steps the cancel refused as failed: the rows tell them.
    if (cancelled) {
        return text + L")";
    }
    text += L", failed " + GroupedNumber(static_cast<std::size_t>(std::max(result.failedCount, 0)));
    if (!result.message.empty()) {
        text += L"; \"" + result.message + L"\"";
    }
    return text + L")";
}
