#include "bulkrename/OptionSpelling.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

const wchar_t* const ourOptions[] = {L"dry-run", L"undo",    L"recover", L"history", L"journal",
                                     L"no-journal", L"list", L"verbose", L"help"};

std::wstring Folded(const std::wstring& text)
{
    std::wstring folded;
    for (const wchar_t unit : text) {
        if (unit != L'-' && unit != L'_') {
            folded.push_back(static_cast<wchar_t>(std::towlower(unit)));
        }
    }
    return folded;
}

std::size_t EditDistance(const std::wstring& a, const std::wstring& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What an option may start with: a hyphen, or a dash a word processor or a web page made of one
// (hyphen, non-breaking hyphen, figure dash, en and em dash, horizontal bar, minus signs).
const wchar_t optionDashes[] = L"-\u2010\u2011\u2012\u2013\u2014\u2015\u2212\uFE63\uFF0D";

} // namespace

bool LooksLikeOption(const std::wstring& argument)
{
    if (argument.size() < 2) {
        return false;
    }
    if (std::wcschr(optionDashes, argument[0]) != nullptr) {
        return true;
    }
    // "/n" or "/dry-run", unless a file or folder of that name stands at the root of the drive.
    return argument[0] == L'/' && argument.find_first_of(L"/\\", 1) == std::wstring::npos &&
           GetFileAttributesW(argument.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::wstring UnknownOptionProblem(const std::wstring& argument)
{
    const std::size_t start = argument.find_first_not_of(std::wstring(optionDashes) + L"/");
    const std::wstring typed = start == std::wstring::npos ? std::wstring() : Folded(argument.substr(start));
    // "-n" and "/n" are what other tools call a dry run.
    std::wstring suggestion = typed == L"n" ? L"dry-run" : L"";
    for (const wchar_t* option : ourOptions) {
        const std::wstring folded = Folded(option);
        if (suggestion.empty() && typed.size() >= 3 && EditDistance(typed, folded) <= (folded.size() > 5 ? 2 : 1)) {
            suggestion = option;
        }
    }
    std::wstring problem = L"unknown option " + argument;
    if (!suggestion.empty()) {
        problem += L" (did you mean --" + suggestion + L"?)";
    }
    return problem;
}
