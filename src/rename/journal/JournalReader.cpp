#include "rename/journal/JournalReader.h"

#include <windows.h>

#include "platform/UniqueHandle.h"
#include "rename/journal/JournalParser.h"
#include "rename/journal/JournalReplay.h"
#include "rename/journal/JournalRules.h"
#include "rename/journal/LineSource.h"

namespace {

std::wstring Damaged(const std::wstring& path, std::size_t line, const std::wstring& why)
{
    return L"not a rename journal, or damaged at line " + std::to_wstring(line) + L" (" + why + L"): " + path;
}

} // namespace

bool ReadJournal(const std::wstring& path, JournalContents& journal, std::wstring& problem)
{
    journal = JournalContents();
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        problem = L"cannot read the journal " + path;
        return false;
    }
    FILETIME written{};
    if (GetFileTime(file.Get(), nullptr, nullptr, &written)) {
        journal.lastWritten = (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    }
    LineSource lines(file.Get());
    JournalParser parser(journal);
    std::string line;
    long long endOffset = 0;
    std::size_t number = 0;
    while (lines.Next(line, endOffset)) {
        ++number;
        // A power cut can leave the end of a file the system had grown but not yet written as
        // zeros: records that were never on the disk, like any other lost tail.
        if (line.find('\0') != std::string::npos) {
            if (!lines.OnlyZerosFollow(line)) {
                problem = Damaged(path, number, L"zeros before a record");
                return false;
            }
            break;
        }
        const std::wstring broken = parser.Parse(line, number);
        if (!broken.empty()) {
            problem = Damaged(path, number, broken);
            return false;
        }
        journal.intactLength = endOffset;
    }
    if (lines.Failed()) {
        problem = L"cannot read the journal " + path;
        return false;
    }
    if (number < 2) {
        problem = L"not a rename journal: " + path;
        return false;
    }
    parser.Finish();
    std::size_t badLine = 0;
    const std::wstring broken = BrokenNamingRule(journal, parser.PlannedAsideFolders(), badLine);
    if (!broken.empty()) {
        problem = Damaged(path, badLine, broken);
        return false;
    }
    TraceEntries(journal);
    return true;
}
