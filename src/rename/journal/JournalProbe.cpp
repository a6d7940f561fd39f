#include "rename/journal/JournalProbe.h"

#include <windows.h>

#include <algorithm>

#include "platform/UniqueHandle.h"
#include "rename/journal/JournalRecord.h"

namespace {

bool ReadBytes(HANDLE file, long long offset, std::size_t count, std::string& bytes)
{
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    bytes.assign(count, '\0');
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
           (count == 0 || ReadFile(file, bytes.data(), static_cast<DWORD>(count), &read, nullptr)) && read == count;
}

} // namespace

JournalProbe ProbeJournal(const std::wstring& path)
{
    JournalProbe probe;
    // The batch that writes a journal shares it for reading only: an open that would share
    // writing is refused while it runs.
    const UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        probe.state = GetLastError() == ERROR_SHARING_VIOLATION ? JournalState::InUse : JournalState::NotAJournal;
        return probe;
    }
    LARGE_INTEGER size{};
    const std::string header = std::string(journalHeader) + "\n";
    const long long headSize = 4096;
    std::string head;
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < static_cast<long long>(header.size()) ||
        !ReadBytes(file.Get(), 0, static_cast<std::size_t>(std::min(size.QuadPart, headSize)), head) ||
        head.compare(0, header.size(), header) != 0) {
        return probe;
    }
    JournalRecord record;
    const std::size_t beginEnd = head.find('\n', header.size());
    if (beginEnd != std::string::npos && ParseRecord(head.substr(header.size(), beginEnd - header.size()), record).empty() &&
        record.kind == RecordKind::Begin) {
        probe.action = record.text;
    }
    const long long tailSize = std::min<long long>(size.QuadPart, 4096);
    std::string tail;
    if (!ReadBytes(file.Get(), size.QuadPart - tailSize, static_cast<std::size_t>(tailSize), tail)) {
        return probe;
    }
    // The last whole line; an unfinished one after it, or zeros, are a lost tail.
    tail.erase(tail.find_last_not_of('\0') + 1);
    const std::size_t lastBreak = tail.rfind('\n');
    const std::size_t before = lastBreak == 0 || lastBreak == std::string::npos ? std::string::npos
                                                                                 : tail.rfind('\n', lastBreak - 1);
    const std::size_t from = before == std::string::npos ? 0 : before + 1;
    const std::string last = lastBreak == std::string::npos ? std::string() : tail.substr(from, lastBreak - from);
    const bool finished = ParseRecord(last, record).empty() && record.kind == RecordKind::End;
    probe.state = finished ? JournalState::Finished : JournalState::Unfinished;
    if (finished) {
        probe.end = record.text;
    }
    return probe;
}
