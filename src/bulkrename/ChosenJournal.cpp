/*
 * Picks the journal an undo or a recovery acts on, and reads it. A journal named on the command
 * line is used as it is. Otherwise the default folder's batches, from BatchesIn, are searched: the
 * newest cut-short one for a recovery, or for an undo the newest batch that is not itself an undo.
 * Every refusal is written to standard error before an empty path is returned. LoadUsableJournal
 * calls Usable before LoadJournal, so a journal a running batch still writes is never read.
 */
#include "bulkrename/ChosenJournal.h"

#include <vector>

#include "bulkrename/BatchHistory.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/RunReport.h"
#include "rename/journal/JournalFolder.h"
#include "rename/journal/JournalProbe.h"
#include "rename/journal/JournalReader.h"

namespace {

// ReadJournal's problem text is the whole message, so no prefix is added.
bool LoadJournal(const std::wstring& journalPath, JournalContents& journal)
{
    std::wstring problem;
    if (!ReadJournal(journalPath, journal, problem)) {
        ReportProblem("", problem);
        return false;
    }
    return true;
}

// `what` names the action, e.g. "undo" gives "no journal to undo in " followed by the default
// folder.
bool Usable(const std::wstring& journalPath, const char* what)
{
    if (journalPath.empty()) {
        ReportProblem(std::string("no journal to ") + what + " in ", DefaultJournalFolder());
        return false;
    }
    if (ProbeJournal(journalPath).state == JournalState::InUse) {
        ReportProblem("a running batch is still writing the journal ", journalPath);
        return false;
    }
    return true;
}

} // namespace

std::wstring ChosenJournal(const std::wstring& named, bool forUndo)
{
    if (!named.empty()) {
        return named;
    }
    std::wstring what;
    // Only JournalToUndo fills `what`; for a recovery it stays empty.
    std::wstring chosen = forUndo ? JournalToUndo(what) : JournalToRecover();
    // For an undo the reason is already on standard error; for a recovery nothing is written here,
    // and the caller handles the empty path.
    if (chosen.empty()) {
        return chosen;
    }
    // What an undo takes back is said too: a batch whose journal went elsewhere, or that had none,
    // is not among those the default folder holds.
    if (forUndo) {
        ErrorPrintf("QuillmossRename: undoing the batch of the journal %s (%s)\n", ConsoleText(chosen).c_str(),
                    ConsoleText(what).c_str());
    } else {
        ErrorPrintf("QuillmossRename: recovering the batch of the journal %s\n", ConsoleText(chosen).c_str());
    }
    return chosen;
}

std::wstring JournalToUndo(std::wstring& what)
{
    const std::wstring folder = DefaultJournalFolder();
    // With no default folder the list is empty, so the search below finds no batch and reports "no
    // batch to undo in " with an empty folder.
    const std::vector<BatchRecord> batches = folder.empty() ? std::vector<BatchRecord>() : BatchesIn(folder);
    // Whatever was cut short is put back first, an undo of something included.
    if (!batches.empty() && batches.back().state == BatchRecord::State::Running) {
        ReportProblem("a running batch is still writing the journal ", batches.back().journal);
        return {};
    }
    if (!batches.empty() && batches.back().state == BatchRecord::State::CutShort) {
        const std::string path = ConsoleText(batches.back().journal);
        ErrorPrintf("QuillmossRename: the newest batch never finished (journal %s); put its files back with: "
                    "QuillmossRename --recover \"%s\"\n",
                    path.c_str(), path.c_str());
        return {};
    }
    // An undo is no batch of its own here: it marks the batch it undid.
    const int newest = BatchBefore(batches, batches.size());
    if (newest < 0) {
        ReportProblem("no batch to undo in ", folder);
        return {};
    }
    const BatchRecord& batch = batches[static_cast<std::size_t>(newest)];
    const std::string path = ConsoleText(batch.journal);
    switch (batch.state) {
    case BatchRecord::State::Done: {
        const BatchSummary summary = SummaryOf(batch.journal);
        // An unreadable journal has renamed 0 but is still returned, so the undo reports why it
        // cannot be read.
        if (!summary.readable || summary.renamed > 0) {
            // A journal that cannot be read is refused by the undo itself, saying why.
            what = Described(summary);
            return batch.journal;
        }
        // No line end here, nor in the next two messages: the search below finishes the line with
        // "; the batch before it ..." or "; no batch before it ...".
        ErrorPrintf("QuillmossRename: the newest batch renamed nothing (journal %s)", path.c_str());
        break;
    }
    case BatchRecord::State::Undone:
        ErrorPrintf("QuillmossRename: the newest batch was undone already (journal %s, undone by %s)", path.c_str(),
                    ConsoleText(batch.undoneBy).c_str());
        break;
    case BatchRecord::State::Recovered:
        ErrorPrintf("QuillmossRename: the newest batch was cut short and its files were put back by a recovery "
                    "(journal %s)",
                    path.c_str());
        break;
    // This batch is not the last one, which was checked above, yet it never finished. No earlier
    // batch is offered; the recovery is named instead.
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
            const std::string earlierPath = ConsoleText(earlier.journal);
            ErrorPrintf("; the batch before it with something to undo is %s (%s): to undo that one, run: "
                        "QuillmossRename --undo \"%s\"\n",
                        earlierPath.c_str(), ConsoleText(Described(summary)).c_str(), earlierPath.c_str());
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
    // `k-- > 0` visits the last index down to 0 without wrapping below zero. Running batches are
    // passed over, so a journal still being written is never chosen.
    for (std::size_t k = batches.size(); k-- > 0;) {
        if (batches[k].state == BatchRecord::State::CutShort) {
            return batches[k].journal;
        }
    }
    return {};
}

bool LoadUsableJournal(const std::wstring& journalPath, const char* what, JournalContents& journal)
{
    return Usable(journalPath, what) && LoadJournal(journalPath, journal);
}
