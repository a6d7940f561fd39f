/*
 * Runs the renamer for the journal tests and reads what it leaves. Front runs it to the end with
 * carriage returns stripped, and KillAfter terminates it once the journal or its output reaches a
 * line count. Snapshot maps each path below a folder to its bytes or "<folder>", so two states
 * compare with ==; the rest reads or builds journal text.
 */
#include "tests/bulkrename/JournalProgram.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"
#include "rename/journal/JournalFormat.h"
#include "rename/journal/JournalRecord.h"

std::wstring Program()
{
    return ProgramFolder() + L"\\QuillmossRename.exe";
}

namespace {

// The console turns each line break into CR LF; the lines are what is compared.
std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

void AddSnapshot(const std::wstring& root, const std::wstring& relative, std::map<std::wstring, std::string>& entries)
{
    const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    for (const std::wstring& name : ListFolder(folder)) {
        // Keys are relative to root, so snapshots of one root taken before and after a run compare
        // directly.
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if (IsFolder(root + L"\\" + path)) {
            // Folders get the marker "<folder>" and are walked recursively, so empty folders show
            // up too.
            entries[path] = "<folder>";
            AddSnapshot(root, path, entries);
        } else {
            entries[path] = ReadFileBytes(root + L"\\" + path);
        }
    }
}

} // namespace

ProcessRun Front(const std::wstring& arguments, const std::wstring& currentFolder)
{
    ProcessRun run = RunProcess(Program(), Quoted(Program()) + L" " + arguments, currentFolder);
    run.standardOutput = WithoutCarriageReturns(run.standardOutput);
    run.standardError = WithoutCarriageReturns(run.standardError);
    return run;
}

std::map<std::wstring, std::string> Snapshot(const std::wstring& root)
{
    std::map<std::wstring, std::string> entries;
    AddSnapshot(root, L"", entries);
    return entries;
}

std::string Describe(const std::map<std::wstring, std::string>& entries)
{
    std::string text;
    for (const auto& [path, content] : entries) {
        text += "  " + ToUtf8(path) + " = " + content + "\n";
    }
    return text;
}

std::size_t CountLines(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text) {
        if (c == '\n') {
            ++lines;
        }
    }
    return lines;
}

std::string LastLine(const std::string& text)
{
    // A trailing line break does not start a line of its own: for "a\nb\n" end is 3, the search
    // from 2 finds the break at 1, and the result is "b"; empty text gives "".
    const std::size_t end = text.empty() || text.back() != '\n' ? text.size() : text.size() - 1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos || start >= end ? 0 : start + 1,
                       end - (start == std::string::npos || start >= end ? 0 : start + 1));
}

std::string FlushedPart(const std::string& text)
{
    std::size_t keep = 0;
    for (std::size_t start = 0, end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        // Keeps the prefix through the end of the last complete line starting with "plan\t" or
        // "begin\t"; an unterminated last line never counts, and text with no such line gives "".
        if (text.compare(start, 5, "plan\t") == 0 || text.compare(start, 6, "begin\t") == 0) {
            keep = end + 1;
        }
    }
    return text.substr(0, keep);
}

unsigned long long Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Joins the FILETIME halves into one count of 100-nanosecond units, so spans subtract
    // directly; a day is 24*3600*10^7 units.
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

bool SetTimes(const std::wstring& path, unsigned long long time)
{
    const UniqueHandle file(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const FILETIME when{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    // False when the file cannot be opened for attribute writes as well as when setting the times
    // fails.
    return file.IsValid() && SetFileTime(file.Get(), &when, &when, &when);
}

std::string Utf8(const std::wstring& text)
{
    return JournalText(text);
}

std::string IdentityOf(const std::wstring& path)
{
    KnownVolumes volumes;
    return FileIdentity(path, volumes);
}

std::string Header()
{
    return std::string(journalHeader) + "\nbegin\trename\n";
}

std::string AsideRecords(const std::string& from, const std::string& to, const std::string& identity)
{
    // Three records: the plan line carrying the identity, the aside line without it, then done.
    return "plan\taside\t" + from + "\t" + to + "\t" + identity + "\naside\t" + from + "\t" + to + "\ndone\n";
}

bool KillAfter(const std::wstring& arguments, const std::wstring& root, const std::wstring& journal, bool byRecords,
               std::size_t trigger)
{
    ChildProcess child(Program(), Quoted(Program()) + L" " + arguments, root);
    EXPECT_TRUE(child.Started());
    bool killed = false;
    // Polls while the child runs; if it ends before the count is reached it is never terminated
    // and false comes back.
    while (child.Running()) {
        const std::size_t seen = byRecords ? CountLines(ReadFileBytes(journal)) : CountLines(child.OutputSoFar());
        if (seen >= trigger) {
            killed = child.Terminate();
            break;
        }
        std::this_thread::yield();
    }
    child.Wait();
    return killed;
}

std::wstring TemporaryFileBelow(const std::wstring& root, const std::wstring& except)
{
    // Temporary files directly in root come first, then each subfolder depth first; the first one
    // that is not `except` is returned, empty when none.
    for (const std::wstring& name : TemporaryFilesIn(root)) {
        if (!SamePath(root + L"\\" + name, except)) {
            return root + L"\\" + name;
        }
    }
    for (const std::wstring& name : ListFolder(root)) {
        if (IsFolder(root + L"\\" + name)) {
            const std::wstring found = TemporaryFileBelow(root + L"\\" + name, except);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return {};
}

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    // An unset variable gives the fallback; a set one that is not a number gives 0 through atoi.
    return value == nullptr ? fallback : std::atoi(value);
}
