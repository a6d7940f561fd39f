#pragma once

#include <string>

#include "rename/RenameObserver.h"
#include "rename/journal/JournalContents.h"

// A rename journal is UTF-8 text, one record a line, its fields separated by tabs (no name holds
// a tab or a line break). The first line says what the file is; then "begin", then for every step
// that moves something a record of what is about to happen and, once it has, "done" or "failed";
// last "end". Before a run of steps the engine takes one after the other, a block of "plan"
// records (each "plan" followed by the fields of the step's own record) holds them all; the steps
// then follow as usual. A step of a plan may be skipped, and a plan ends where the next begins.
// Names are written exactly (see JournalText).
inline constexpr char journalHeader[] = "Quillmoss rename journal\t1";

// The names records begin with; a step's record is named for its kind (see RecordName).
inline constexpr char recordBegin[] = "begin";
inline constexpr char recordPlan[] = "plan";
inline constexpr char recordTemporaryName[] = "name";
inline constexpr char recordMoveAside[] = "aside";
inline constexpr char recordRename[] = "rename";
inline constexpr char recordMoveBack[] = "back";
inline constexpr char recordReturn[] = "return";
inline constexpr char recordRecycle[] = "recycle";
inline constexpr char recordDone[] = "done";
inline constexpr char recordFailed[] = "failed";
inline constexpr char recordEnd[] = "end";
// The last field of the "end" a recovery writes.
inline constexpr char endRecovered[] = "recovered";

// What a batch is, as its "begin" record says: a rename, or "undo", a tab and the full path of the
// journal whose batch it undoes.
inline constexpr char actionRename[] = "rename";
std::string UndoAction(const std::wstring& undoneJournal);
// The journal an undo's action names; false for any other action.
bool UndoneJournalOf(const std::string& action, std::wstring& undoneJournal);

// What a record is.
enum class RecordKind { Header, Begin, Plan, Step, Done, Failed, End };

// One record, as ParseRecord reads it.
struct JournalRecord {
    RecordKind kind = RecordKind::Header;
    // Begin: what the batch was, "rename", or "undo" and the journal it undoes, tab-separated.
    // End: the batch's status, or "recovered".
    std::string text;
    // Step and Plan: the step (its kind, paths and detail).
    JournalStep step;
};

// Reads one line of a journal (without its line break). Empty when it is a record, then in
// `record`; otherwise why not.
std::wstring ParseRecord(const std::string& line, JournalRecord& record);

// The record name of each kind of step, and the kind a record name stands for (false for a name
// that is no step's): the one table between the two.
const char* RecordName(RenameObserver::Step kind);
bool StepOfRecord(const std::string& name, RenameObserver::Step& kind);

// Whether a step of this kind moves an entry (an aside, a rename, a move back or a return).
bool IsMoveRecord(RenameObserver::Step kind);
