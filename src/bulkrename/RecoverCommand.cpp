/*
 * Recovers one unfinished batch and names the others. RunRecover returns early when there is no
 * journal or it finished, lets Recovery undo the batch's moves, marks the journal recovered at its
 * intact length once nothing is left, and prints the counts. It then calls
 * WarnOfUnfinishedJournals, which probes every journal in the default folder and names each
 * unfinished one except the journal just handled.
 */
#include "bulkrename/RecoverCommand.h"

#include "diagnostics/DiagnosticStream.h"
#include "rename/OperationResult.h"
#include "rename/PathSpelling.h"
#include "bulkrename/ChosenJournal.h"
#include "bulkrename/ConsoleText.h"
#include "bulkrename/Recovery.h"
#include "bulkrename/ReportLine.h"
#include "bulkrename/RunReport.h"
#include "rename/journal/JournalFolder.h"
#include "rename/journal/JournalProbe.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/RenameJournal.h"

int RunRecover(const std::wstring& journalPath, bool dryRun)
{
    if (journalPath.empty()) {
        ReportLine(L"nothing to recover: no batch of yours was cut short; its journals are kept in ", DefaultJournalFolder());
        return 0;
    }
    JournalContents journal;
    // A journal LoadUsableJournal refuses ends the run with the bad-usage code, before any file is
    // touched.
    if (!LoadUsableJournal(journalPath, "recover", journal)) {
        return badUsageExitCode;
    }
    if (journal.finished) {
        ReportLine(L"nothing to recover: the batch finished: ", journalPath);
        return 0;
    }
    // In a dry run Recovery works on an overlay rather than the disk, and the journal below is
    // left unmarked.
    Recovery recovery(journal, dryRun);
    recovery.Run();
    // The end goes where the last whole record ends: after a lost tail it would not be read.
    if (!dryRun && recovery.EntriesLeft() == 0 &&
        !AppendJournalRecord(journalPath, journal.intactLength, std::string(recordEnd) + "\t" + endRecovered)) {
        ReportProblem("put back, but cannot mark the journal recovered: ", journalPath);
    }
    DiagnosticStream() << (dryRun ? L"would recover: " : L"recovered: ") << recovery.FilesPutBack() << L" put back, "
                       << recovery.PlaceholdersRemoved() << L" placeholders removed, " << recovery.EntriesLeft()
                       << L" left" << std::endl;
    // One recovery puts back one batch: any other cut short is named, with its own command.
    DiagnosticStream().flush();
    WarnOfUnfinishedJournals("another", journalPath);
    // Zero only when every entry was settled; any entry left gives SomeFilesFailed.
    return recovery.EntriesLeft() == 0 ? 0 : SomeFilesFailed;
}

void WarnOfUnfinishedJournals(const char* which, const std::wstring& except)
{
    const std::wstring folder = DefaultJournalFolder();
    if (folder.empty()) {
        return;
    }
    for (const std::wstring& journal : JournalsIn(folder)) {
        // Only journals ProbeJournal finds Unfinished are named, so finished or recovered batches
        // stay quiet.
        if (ProbeJournal(journal).state == JournalState::Unfinished && !SamePath(journal, except)) {
            const std::string path = ConsoleText(journal);
            ErrorPrintf("QuillmossRename: %s batch never finished, and some of its files may still be under temporary "
                        "names (journal %s); to put them back, run: QuillmossRename --recover \"%s\"\n",
                        which, path.c_str(), path.c_str());
        }
    }
}
