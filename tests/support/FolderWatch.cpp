#include "support/FolderWatch.h"

namespace {

constexpr DWORD watchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

} // namespace

FolderWatch::FolderWatch(const std::wstring& path)
    : folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
      event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    watching = folder.IsValid() && event.IsValid() && Issue();
}

FolderWatch::~FolderWatch()
{
    if (watching) {
        // The system writes into the buffer until the read is cancelled and over.
        CancelIoEx(folder.Get(), &overlapped);
        DWORD bytes = 0;
        GetOverlappedResult(folder.Get(), &overlapped, &bytes, TRUE);
    }
}

bool FolderWatch::Issue()
{
    ResetEvent(event.Get());
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.Get();
    return ReadDirectoryChangesW(folder.Get(), buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)),
                                 FALSE, watchedChanges, nullptr, &overlapped, nullptr) != FALSE;
}

void FolderWatch::Poll()
{
    DWORD bytes = 0;
    while (watching && GetOverlappedResult(folder.Get(), &overlapped, &bytes, FALSE) != FALSE) {
        if (bytes == 0) {
            overflowed = true;
        }
        const auto* at = reinterpret_cast<const BYTE*>(buffer.data());
        const BYTE* const end = at + bytes;
        while (at + sizeof(FILE_NOTIFY_INFORMATION) <= end) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
            const std::wstring name(change->FileName, change->FileNameLength / sizeof(wchar_t));
            if (change->Action == FILE_ACTION_ADDED || change->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                added.push_back(name);
            } else if (change->Action == FILE_ACTION_REMOVED || change->Action == FILE_ACTION_RENAMED_OLD_NAME) {
                removed.push_back(name);
            }
            if (change->NextEntryOffset == 0) {
                break;
            }
            at += change->NextEntryOffset;
        }
        watching = Issue();
    }
}
