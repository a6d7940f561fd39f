#pragma once

#include <string>

// Puts back the files of a batch that never finished, as its journal `journalPath` tells (see
// Recovery.h), and then marks the journal recovered, first cutting off a lost tail; names any
// other batch that never finished. Reports on standard output; returns the exit code (0, also
// when there is nothing to recover (`journalPath` empty or finished), 3 when something was left, 2
// when the journal cannot be used).
int RunRecover(const std::wstring& journalPath, bool dryRun);

// On standard error, a line for every journal in the default folder whose batch never finished and that
// no running batch is writing, with the command that puts its files back. `which` says how such a
// batch stands to this run ("an earlier", "another"); the journal `except` is left out.
void WarnOfUnfinishedJournals(const char* which, const std::wstring& except = {});
