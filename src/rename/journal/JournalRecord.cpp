#include "rename/journal/JournalRecord.h"

#include <vector>

#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalRules.h"

namespace {

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool ParseStep(const std::vector<std::string>& fields, std::size_t first, JournalStep& step)
{
    const std::size_t count = fields.size() - first;
    if (count < 3 || count > 4 || !StepOfRecord(fields[first], step.kind)) {
        return false;
    }
    if (count == 4) {
        step.detail = fields[first + 3];
    }
    return FromJournalText(fields[first + 1], step.from) && FromJournalText(fields[first + 2], step.to);
}

constexpr char undoPrefix[] = "undo\t";

bool IsAction(const std::string& action)
{
    std::wstring undone;
    return action == actionRename || (UndoneJournalOf(action, undone) && IsJournalPath(undone));
}

} // namespace

std::string UndoAction(const std::wstring& undoneJournal)
{
    return undoPrefix + JournalText(undoneJournal);
}

bool UndoneJournalOf(const std::string& action, std::wstring& undoneJournal)
{
    const std::string prefix = undoPrefix;
    return action.compare(0, prefix.size(), prefix) == 0 && FromJournalText(action.substr(prefix.size()), undoneJournal);
}

std::wstring ParseRecord(const std::string& line, JournalRecord& record)
{
    record = JournalRecord();
    if (line == journalHeader) {
        record.kind = RecordKind::Header;
        return {};
    }
    const std::vector<std::string> fields = SplitFields(line);
    const std::string& kind = fields[0];
    const std::string begin = std::string(recordBegin) + "\t";
    if (line.rfind(begin, 0) == 0 && IsAction(line.substr(begin.size()))) {
        record.kind = RecordKind::Begin;
        record.text = line.substr(begin.size());
        return {};
    }
    if (kind == recordPlan) {
        record.kind = RecordKind::Plan;
        record.step.recorded = false;
        return ParseStep(fields, 1, record.step) ? std::wstring() : L"not a record";
    }
    if ((kind == recordDone || kind == recordFailed) && fields.size() == 1) {
        record.kind = kind == recordDone ? RecordKind::Done : RecordKind::Failed;
        return {};
    }
    if (kind == recordEnd && fields.size() == 2) {
        if (fields[1] != endRecovered && (fields[1].empty() || fields[1].find_first_not_of("0123456789") != std::string::npos)) {
            return L"the end holds a status or \"recovered\"";
        }
        record.kind = RecordKind::End;
        record.text = fields[1];
        return {};
    }
    record.kind = RecordKind::Step;
    return ParseStep(fields, 0, record.step) ? std::wstring() : L"not a record";
}

const char* RecordName(RenameObserver::Step kind)
{
    switch (kind) {
    case RenameObserver::Step::TemporaryName: return recordTemporaryName;
    case RenameObserver::Step::MoveAside: return recordMoveAside;
    case RenameObserver::Step::Rename: return recordRename;
    case RenameObserver::Step::MoveBack: return recordMoveBack;
    case RenameObserver::Step::Return: return recordReturn;
    case RenameObserver::Step::Recycle: return recordRecycle;
    }
    return recordRename;
}

bool StepOfRecord(const std::string& name, RenameObserver::Step& kind)
{
    for (const RenameObserver::Step step :
         {RenameObserver::Step::TemporaryName, RenameObserver::Step::MoveAside, RenameObserver::Step::Rename,
          RenameObserver::Step::MoveBack, RenameObserver::Step::Return, RenameObserver::Step::Recycle}) {
        if (name == RecordName(step)) {
            kind = step;
            return true;
        }
    }
    return false;
}

bool IsMoveRecord(RenameObserver::Step kind)
{
    return kind == RenameObserver::Step::MoveAside || kind == RenameObserver::Step::Rename ||
           kind == RenameObserver::Step::MoveBack || kind == RenameObserver::Step::Return;
}
