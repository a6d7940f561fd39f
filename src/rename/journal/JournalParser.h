#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "rename/journal/JournalContents.h"

// The records of one journal, line by line, and what they add up to: the order records must keep
// (the header, "begin", steps and their outcomes, plans, "end" last), and the steps of each plan
// the journal reached.
class JournalParser {
public:
    explicit JournalParser(JournalContents& contents) : journal(contents) {}

    JournalParser(const JournalParser&) = delete;
    JournalParser& operator=(const JournalParser&) = delete;

    // Empty when `line` (line `number`) is a record that may stand here; otherwise why not.
    std::wstring Parse(const std::string& line, std::size_t number);

    // The steps of the last plan the journal does not reach come after every recorded step.
    void Finish();

    // The folders of every move aside planned, reached or not.
    const std::set<std::wstring>& PlannedAsideFolders() const { return plannedAsideFolders; }

private:
    // The plan being read: its steps, and how many of them, from the front, the journal has
    // reached.
    struct Plan {
        std::vector<JournalStep> steps;
        std::size_t reached = 0;
        bool open = false;
    };

    std::wstring AddPlanned(JournalStep step, std::size_t number, bool continuesPlan);
    // A step the plan holds, from the first not yet reached on (a step of a plan may be
    // skipped): it and every step before it are reached, and the step takes the plan's detail if
    // it has none. False when the plan does not hold it.
    bool Reach(JournalStep& step);

    JournalContents& journal;
    Plan plan;
    std::set<std::wstring> plannedAsideFolders;
};
