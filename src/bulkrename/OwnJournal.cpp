/*
 * Creates a command's own rename journal, either new in the default journal folder or at the file
 * the user named, after first routing the journal's failure reports to standard error, and then,
 * for tests, may cap how many of its writes succeed.
 */
#include "bulkrename/OwnJournal.h"

#include <windows.h>

#include <array>
#include <cwchar>

#include "bulkrename/ConsoleText.h"
#include "rename/journal/JournalFolder.h"
#include "rename/journal/RenameJournal.h"

bool OpenOwnJournal(const JournalChoice& choice, const std::string& action, RenameJournal& journal,
                    std::wstring& problem)
{
    journal.ReportFailuresTo([](const std::wstring& failure) {
        ErrorPrintf("QuillmossRename: %s\n", ConsoleText(failure).c_str());
    });
    const bool created = choice.file.empty() ? journal.CreateIn(DefaultJournalFolder(), action, problem)
                                             : journal.Create(choice.file, action, problem);
    // QM_TEST_JOURNAL_WRITES=N: the journal's writes after the first N fail (see LimitWrites).
    std::array<wchar_t, 32> value{};
    const DWORD length = GetEnvironmentVariableW(L"QM_TEST_JOURNAL_WRITES", value.data(), static_cast<DWORD>(value.size()));
    // The cap applies only to a journal that was created, and only when the variable fits the
    // buffer; a value with no leading digits caps writes at 0.
    if (created && length > 0 && length < value.size()) {
        journal.LimitWrites(static_cast<std::size_t>(std::wcstoull(value.data(), nullptr, 10)));
    }
    return created;
}
