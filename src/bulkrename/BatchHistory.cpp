#include "bulkrename/BatchHistory.h"

#include <windows.h>

#include <set>

#include "diagnostics/DiagnosticStream.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalReader.h"

namespace {

// What an undo's "begin" record says: "undo", a tab and the journal it undid.
bool UndoneJournalOf(const std::string& action, std::wstring& undone)
{
    const std::string prefix = "undo\t";
    return action.compare(0, prefix.size(), prefix) == 0 && FromJournalText(action.substr(prefix.size()), undone);
}

// The local time a journal's batch began, from its name ("2026-12-10 20.31.07.123.journal", UTC);
// the name itself when it is not such a name.
std::wstring WhenOf(const std::wstring& journal)
{
    const std::wstring name = NameOf(journal);
    SYSTEMTIME utc{};
    unsigned milliseconds = 0;
    if (swscanf(name.c_str(), L"%4hu-%2hu-%2hu %2hu.%2hu.%2hu.%3u", &utc.wYear, &utc.wMonth, &utc.wDay, &utc.wHour,
                &utc.wMinute, &utc.wSecond, &milliseconds) != 7) {
        return name;
    }
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        local = utc;
    }
    wchar_t text[32] = {};
    (void)swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                   local.wMinute, local.wSecond);
    return text;
}

} // namespace

std::wstring WhatItRenamed(const std::wstring& journal)
{
    JournalContents contents;
    std::wstring problem;
    if (!ReadJournal(journal, contents, problem)) {
        return L"(cannot read the journal)";
    }
    const std::vector<BatchFile> files = ReplayBatch(contents);
    std::set<std::wstring> seen;
    std::wstring first;
    for (const BatchFile& file : files) {
        const std::wstring folder = FolderOf(file.oldPath);
        if (seen.insert(CaseFolded(folder)).second && first.empty()) {
            first = folder;
        }
    }
    std::wstring text = std::to_wstring(files.size()) + (files.size() == 1 ? L" file" : L" files");
    if (!first.empty()) {
        text += L" in " + first;
    }
    if (seen.size() > 1) {
        text += L" and " + std::to_wstring(seen.size() - 1) + (seen.size() == 2 ? L" other folder" : L" other folders");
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
        batch.journal = std::move(journal);
        batch.state = probe.state == JournalState::InUse        ? BatchRecord::State::Running
                      : probe.state == JournalState::Unfinished ? BatchRecord::State::CutShort
                      : probe.end == endRecovered               ? BatchRecord::State::Recovered
                                                                : BatchRecord::State::Done;
        (void)UndoneJournalOf(probe.action, batch.undoes);
        batch.status = probe.end;
        batch.renamedSome = probe.end == "0" || probe.end == "3";
        batches.push_back(std::move(batch));
    }
    // A batch is undone by a finished undo that renamed something back (status 0 or 3) and was
    // not undone in turn: newest first, so that an undo undone later counts for nothing.
    for (std::size_t k = batches.size(); k-- > 0;) {
        BatchRecord& undo = batches[k];
        const bool undoing = !undo.undoes.empty() && undo.state == BatchRecord::State::Done && undo.renamedSome;
        if (!undoing) {
            continue;
        }
        for (std::size_t j = 0; j < k; ++j) {
            if (SamePath(batches[j].journal, undo.undoes) && batches[j].state == BatchRecord::State::Done) {
                batches[j].state = BatchRecord::State::Undone;
                batches[j].undoneBy = undo.journal;
            }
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
    for (std::size_t k = batches.size(); k-- > 0;) {
        const BatchRecord& batch = batches[k];
        std::wstring line = WhenOf(batch.journal) + L"  ";
        for (const char* name = StateName(batch.state); *name != '\0'; ++name) {
            line += static_cast<wchar_t>(*name);
        }
        line += L"  ";
        if (!batch.undoes.empty()) {
            line += L"undo of " + batch.undoes + L": ";
        }
        line += batch.state == BatchRecord::State::Running ? L"(being written)" : WhatItRenamed(batch.journal);
        WriteUtf8(line, true, out);
        WriteUtf8(L"    journal: " + batch.journal, true, out);
    }
    return batches.size();
}
