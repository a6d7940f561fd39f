#pragma once

#include <string>

struct JournalContents;

// The journal named on the command line, or else the one a bare --undo (`forUndo`) or --recover
// means, which is named on standard error so that nobody has to guess what is being undone or
// recovered. Empty when there is none to take (see JournalToUndo).
std::wstring ChosenJournal(const std::wstring& named, bool forUndo);

// The journal a bare --undo undoes: the newest batch of renames of the default folder, never an
// older one, so that nothing unrelated is undone; `what` says what it renamed. Empty, with the
// reason and the command that helps on standard error, when the newest journal never finished
// (undo refuses, naming the recovery), or the newest batch was undone or recovered already, or
// renamed nothing (the newest batch before it with something to undo is named, to be undone by
// name), or there is none.
std::wstring JournalToUndo(std::wstring& what);

// The journal a bare --recover recovers: the newest unfinished one no running batch writes; empty
// when there is none.
std::wstring JournalToRecover();

// Reads the journal at `journalPath` for an undo or a recovery (`what`): false, with the reason on
// standard error, when there is none, a running batch still writes it, or it cannot be read.
bool LoadUsableJournal(const std::wstring& journalPath, const char* what, JournalContents& journal);
