#include "rename/journal/JournalParser.h"

#include <utility>

#include "rename/PathMap.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalRecord.h"
#include "rename/journal/JournalRules.h"

std::wstring JournalParser::Parse(const std::string& line, std::size_t number)
{
    JournalRecord record;
    std::wstring notRecord = ParseRecord(line, record);
    if (number == 1) {
        return notRecord.empty() && record.kind == RecordKind::Header ? std::wstring() : L"not a rename journal";
    }
    if (number == 2) {
        return notRecord.empty() && record.kind == RecordKind::Begin ? std::wstring()
                                                                      : L"the batch's \"begin\" record must come first";
    }
    if (journal.finished) {
        return L"a record after the end";
    }
    const bool continuesPlan = plan.open;
    plan.open = notRecord.empty() && record.kind == RecordKind::Plan;
    if (!notRecord.empty()) {
        return notRecord;
    }
    switch (record.kind) {
    case RecordKind::Header:
    case RecordKind::Begin: return L"not a record";
    case RecordKind::Plan: return AddPlanned(std::move(record.step), number, continuesPlan);
    case RecordKind::Done:
    case RecordKind::Failed:
        if (journal.steps.empty() || journal.steps.back().outcome != JournalStep::Outcome::Unknown) {
            return L"an outcome with no step before it";
        }
        journal.steps.back().outcome =
            record.kind == RecordKind::Done ? JournalStep::Outcome::Done : JournalStep::Outcome::Failed;
        return {};
    case RecordKind::End:
        journal.finished = true;
        journal.end = record.text;
        return {};
    case RecordKind::Step: break;
    }
    JournalStep& step = record.step;
    // Every move aside is planned, with its file's identity, before the first of its group.
    if (!Reach(step) && step.kind == RenameObserver::Step::MoveAside) {
        return L"a move aside no plan before it holds";
    }
    step.line = number;
    std::wstring broken = BrokenRule(step);
    if (broken.empty()) {
        journal.steps.push_back(std::move(step));
    }
    return broken;
}

void JournalParser::Finish()
{
    if (plan.reached >= plan.steps.size()) {
        return;
    }
    // A rename of the plan whose file a recorded step moved back to its old name after the plan
    // never happened: a renamer does not come back to a file it put back (a cancel refuses the
    // renames left and puts each file back). Kept, it would read as a step that may have been
    // taken, and a recovery could not tell where the file is.
    PathMap<bool> movedBackAfterPlan;
    const std::size_t planLine = plan.steps.front().line;
    if (plan.steps.front().kind == RenameObserver::Step::Rename) {
        for (const JournalStep& step : journal.steps) {
            if (step.line > planLine && step.kind == RenameObserver::Step::MoveBack) {
                movedBackAfterPlan.At(step.from) = true;
            }
        }
    }
    for (std::size_t k = plan.reached; k < plan.steps.size(); ++k) {
        if (movedBackAfterPlan.Find(plan.steps[k].from) == nullptr) {
            journal.steps.push_back(std::move(plan.steps[k]));
        }
    }
}

std::wstring JournalParser::AddPlanned(JournalStep step, std::size_t number, bool continuesPlan)
{
    step.line = number;
    std::wstring broken = BrokenRule(step);
    if (!broken.empty()) {
        return broken;
    }
    if (step.kind == RenameObserver::Step::MoveAside) {
        plannedAsideFolders.insert(CaseFolded(FolderOf(step.from)));
    }
    // A new plan, which a step of another kind starts too, ends the one before: its steps not
    // reached never will be.
    if (!continuesPlan || plan.steps.empty() || plan.steps.front().kind != step.kind) {
        plan.steps.clear();
        plan.reached = 0;
    }
    plan.steps.push_back(std::move(step));
    return {};
}

bool JournalParser::Reach(JournalStep& step)
{
    // A plan holds steps of one kind: a step of another is no step of it.
    if (plan.steps.empty() || plan.steps.front().kind != step.kind) {
        return false;
    }
    for (std::size_t k = plan.reached; k < plan.steps.size(); ++k) {
        const JournalStep& planned = plan.steps[k];
        if (planned.from == step.from && planned.to == step.to) {
            plan.reached = k + 1;
            if (step.detail.empty()) {
                step.detail = planned.detail;
            }
            return true;
        }
    }
    return false;
}
