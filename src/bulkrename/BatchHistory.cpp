/*
 * Builds a history of rename batches from the journals in a folder, ordered by when each began,
 * and works out which batches were later undone. BatchesIn probes each journal and maps the probe
 * to a state. It then walks the batches newest first, matching each finished undo to the batch it
 * names by path or by file identity. SummaryOf replays a journal to count the files whose path
 * changed and the distinct folders they were in, and Described turns that into a line of text.
 * WriteHistory prints every batch newest first, and BatchBefore finds the newest batch below an
 * index that is not itself an undo.
 */
#include "bulkrename/BatchHistory.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>

#include "diagnostics/DiagnosticStream.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalFolder.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalProbe.h"
#include "rename/journal/JournalReader.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalReplay.h"

namespace {

// Joins the FILETIME halves into one count of 100-nanosecond intervals, so times compare as plain
// integers.
unsigned long long Ticks(const FILETIME& time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// When the batch of `journal` began: the time its name gives ("2026-12-10 20.31.07.123.journal",
// UTC), or, for a journal named otherwise (--journal put it here), when it was last written:
// batches never overlap (one run of a user's at a time), so either orders them.
unsigned long long BeganAt(const std::wstring& journal)
{
    SYSTEMTIME utc{};
    unsigned milliseconds = 0;
    FILETIME time{};
    // All seven fields must parse; a name that matches only partly falls back to the write time.
    if (swscanf(NameOf(journal).c_str(), L"%4hu-%2hu-%2hu %2hu.%2hu.%2hu.%3u.journal", &utc.wYear, &utc.wMonth,
                &utc.wDay, &utc.wHour, &utc.wMinute, &utc.wSecond, &milliseconds) == 7) {
        utc.wMilliseconds = static_cast<WORD>(milliseconds);
        // SystemTimeToFileTime rejects out-of-range fields, such as a month of 13, which also
        // falls back to the write time.
        if (SystemTimeToFileTime(&utc, &time)) {
            return Ticks(time);
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A journal whose attributes cannot be read begins at 0, so it sorts before every dated batch.
    return GetFileAttributesExW(journal.c_str(), GetFileExInfoStandard, &data) ? Ticks(data.ftLastWriteTime) : 0;
}


// The batch an undo undid, among `batches`: by its path, else by the file itself (the undo may
// have named it by another spelling); -1 when it is not among them.
int UndoneBatch(const std::vector<BatchRecord>& batches, const std::wstring& undone, KnownVolumes& volumes,
                std::map<std::size_t, std::string>& identities)
{
    // Exact path matches are tried first, so identities are computed only when no path matches.
    for (std::size_t j = 0; j < batches.size(); ++j) {
        if (SamePath(batches[j].journal, undone)) {
            return static_cast<int>(j);
        }
    }
    const std::string identity = FileIdentity(undone, volumes);
    // Without an identity there is nothing to compare, and returning here keeps it from matching
    // another journal whose identity is also empty.
    if (identity.empty()) {
        return -1;
    }
    for (std::size_t j = 0; j < batches.size(); ++j) {
        auto known = identities.find(j);
        // The cache is shared across BatchesIn's whole loop, so each journal's identity is
        // computed at most once.
        if (known == identities.end()) {
            known = identities.emplace(j, FileIdentity(batches[j].journal, volumes)).first;
        }
        if (known->second == identity) {
            return static_cast<int>(j);
        }
    }
    return -1;
}

} // namespace

std::wstring LocalTimeText(unsigned long long ticks)
{
    FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&time, &utc)) {
        return L"(when unknown)";
    }
    // When the local conversion fails, the time is shown in UTC.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        local = utc;
    }
    wchar_t text[32] = {};
    (void)swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                   local.wMinute, local.wSecond);
    return text;
}

BatchSummary SummaryOf(const std::wstring& journal)
{
    BatchSummary summary;
    JournalContents contents;
    std::wstring problem;
    if (!ReadJournal(journal, contents, problem)) {
        return summary;
    }
    summary.readable = true;
    std::set<std::wstring> seen;
    for (const BatchFile& file : ReplayBatch(contents)) {
        // Exactly: a batch may have changed no more than the case of a name.
        if (file.finalPath == file.oldPath) {
            continue;
        }
        ++summary.renamed;
        const std::wstring folder = FolderOf(file.oldPath);
        // Folders are compared case-folded, so "C:\A" and "c:\a" count once; firstFolder keeps the
        // spelling seen first.
        if (seen.insert(CaseFolded(folder)).second && summary.firstFolder.empty()) {
            summary.firstFolder = folder;
        }
    }
    summary.folders = seen.size();
    return summary;
}

std::wstring Described(const BatchSummary& summary)
{
    if (!summary.readable) {
        return L"(cannot read the journal)";
    }
    // For example, renamed 1 and folders 3 gives "1 file in C:\x and 2 other folders".
    std::wstring text = std::to_wstring(summary.renamed) + (summary.renamed == 1 ? L" file" : L" files");
    if (!summary.firstFolder.empty()) {
        text += L" in " + summary.firstFolder;
    }
    if (summary.folders > 1) {
        text += L" and " + std::to_wstring(summary.folders - 1) +
                (summary.folders == 2 ? L" other folder" : L" other folders");
    }
    return text;
}

std::vector<BatchRecord> BatchesIn(const std::wstring& folder)
{
    std::vector<BatchRecord> batches;
    for (std::wstring& journal : JournalsIn(folder)) {
        const JournalProbe probe = ProbeJournal(journal);
        if (probe.state == JournalState::NotAJournal) {
            continue;
        }
        BatchRecord batch;
        batch.began = BeganAt(journal);
        batch.journal = std::move(journal);
        batch.state = probe.state == JournalState::InUse        ? BatchRecord::State::Running
                      : probe.state == JournalState::Unfinished ? BatchRecord::State::CutShort
                      : probe.end == endRecovered               ? BatchRecord::State::Recovered
                                                                : BatchRecord::State::Done;
        (void)UndoneJournalOf(probe.action, batch.undoes);
        batch.end = probe.end;
        batches.push_back(std::move(batch));
    }
    // The stable sort keeps JournalsIn's order among batches with equal start times, such as
    // several at 0.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const BatchRecord& a, const BatchRecord& b) { return a.began < b.began; });
    // A batch is undone by a finished undo that renamed something back (status 0 or 3) and was
    // not undone in turn: newest first, so that an undo undone later counts for nothing.
    KnownVolumes volumes;
    std::map<std::size_t, std::string> identities;
    // Counting k down with k-- > 0 visits size-1 through 0 and does nothing when the list is
    // empty.
    for (std::size_t k = batches.size(); k-- > 0;) {
        const BatchRecord& undo = batches[k];
        // An undo that a newer undo already marked Undone fails the Done check here, so it undoes
        // nothing.
        if (undo.undoes.empty() || undo.state != BatchRecord::State::Done || (undo.end != "0" && undo.end != "3")) {
            continue;
        }
        const int undone = UndoneBatch(batches, undo.undoes, volumes, identities);
        // Only a Done batch other than the undo itself is marked, so a batch keeps the newest undo
        // that reached it first.
        if (undone >= 0 && static_cast<std::size_t>(undone) != k &&
            batches[static_cast<std::size_t>(undone)].state == BatchRecord::State::Done) {
            batches[static_cast<std::size_t>(undone)].state = BatchRecord::State::Undone;
            batches[static_cast<std::size_t>(undone)].undoneBy = undo.journal;
        }
    }
    return batches;
}

const char* StateName(BatchRecord::State state)
{
    switch (state) {
    case BatchRecord::State::Done: return "done";
    case BatchRecord::State::Undone: return "undone";
    case BatchRecord::State::CutShort: return "cut short";
    case BatchRecord::State::Recovered: return "recovered";
    case BatchRecord::State::Running: return "running";
    }
    return "";
}

int BatchBefore(const std::vector<BatchRecord>& batches, std::size_t before)
{
    // The search starts just below `before`, clamped to the list's size, and returns -1 when every
    // earlier batch is an undo.
    for (std::size_t k = std::min(before, batches.size()); k-- > 0;) {
        if (batches[k].undoes.empty()) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

std::size_t WriteHistory(const std::vector<BatchRecord>& batches)
{
    std::wostream& out = DiagnosticStream();
    // Batches are sorted oldest first, so walking backwards prints the newest first.
    for (std::size_t k = batches.size(); k-- > 0;) {
        const BatchRecord& batch = batches[k];
        std::wstring line = LocalTimeText(batch.began) + L"  ";
        // StateName returns ASCII, which is widened one char at a time.
        for (const char* name = StateName(batch.state); *name != '\0'; ++name) {
            line += static_cast<wchar_t>(*name);
        }
        line += L"  ";
        if (!batch.undoes.empty()) {
            line += L"undo of " + batch.undoes + L": ";
        }
        // A running batch's journal is still being written, so it is not read or summarized.
        line += batch.state == BatchRecord::State::Running ? L"(being written)" : Described(SummaryOf(batch.journal));
        WriteUtf8(line, true, out);
        WriteUtf8(L"    journal: " + batch.journal, true, out);
    }
    return batches.size();
}
