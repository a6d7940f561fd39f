#include "rename/PlatformFileSystem.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <array>

#include "files/DeleteFileOperation.h"
#include "files/RenameFileOperation.h"
#include "platform/FindHandle.h"
#include "platform/UniqueHandle.h"
#include "rename/PathResolver.h"

bool IsFileLocked(const std::wstring& path)
{
    const UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsValid()) {
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

PlatformFileSystem& ThePlatform()
{
    static PlatformFileSystem platform;
    return platform;
}

bool PlatformFileSystem::Exists(const std::wstring& path)
{
    return !path.empty() && PathFileExistsW(path.c_str()) != FALSE;
}

bool PlatformFileSystem::IsOpen(const std::wstring& path)
{
    return IsFileLocked(path);
}

bool PlatformFileSystem::IsEmptyFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return !path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool PlatformFileSystem::LinkTarget(const std::wstring& path, std::wstring& target)
{
    return LinkTargetOf(path, target);
}

std::vector<FileSystem::Found> PlatformFileSystem::EmptyTemporaryFilesIn(const std::wstring& folder)
{
    std::vector<Found> files;
    WIN32_FIND_DATAW found{};
    const FindHandle search(folder.empty() ? INVALID_HANDLE_VALUE
                                           : FindFirstFileW((folder + L"\\qms*.tmp").c_str(), &found));
    if (!search.IsValid()) {
        return files;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && found.nFileSizeHigh == 0 &&
            found.nFileSizeLow == 0) {
            files.push_back({folder + L"\\" + found.cFileName,
                             (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                                 found.ftLastWriteTime.dwLowDateTime});
        }
    } while (FindNextFileW(search.Get(), &found));
    return files;
}

bool PlatformFileSystem::MakeTemporaryFile(const std::wstring& folder, std::wstring& path)
{
    std::array<wchar_t, MAX_PATH> name{};
    if (GetTempFileNameW(folder.c_str(), L"qmstmp", 0, name.data()) == 0) {
        return false;
    }
    path = name.data();
    return true;
}

bool PlatformFileSystem::RemoveFile(const std::wstring& path)
{
    return DeleteFileW(path.c_str()) != FALSE;
}

bool PlatformFileSystem::Move(const std::wstring& from, const std::wstring& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
}

bool PlatformFileSystem::ShellRename(HWND owner, const std::wstring& from, const std::wstring& to)
{
    RenameFileOperation rename(owner, from.c_str(), to.c_str(), false, true);
    return rename.Execute();
}

bool PlatformFileSystem::ShellDelete(HWND owner, const std::wstring& path, bool recycle)
{
    DeleteFileOperation remove(owner, path.c_str(), false, true, recycle);
    return remove.Execute();
}

namespace {

// Whether the person turned the recycle bin off for the volume at `volumeRoot` ("C:\\"), or for
// every volume by policy: the shell then deletes for good what it is asked to recycle there.
bool RecycleBinTurnedOff(const wchar_t* volumeRoot)
{
    const auto isOne = [](HKEY hive, const std::wstring& key, const wchar_t* value) {
        DWORD number = 0;
        DWORD bytes = sizeof(number);
        return RegGetValueW(hive, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &number, &bytes) == ERROR_SUCCESS &&
               number == 1;
    };
    // "Do not move deleted files to the Recycle Bin", for this user or for everyone.
    const std::wstring policy = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    if (isOne(HKEY_CURRENT_USER, policy, L"NoRecycleFiles") || isOne(HKEY_LOCAL_MACHINE, policy, L"NoRecycleFiles")) {
        return true;
    }
    // The bin's own "Don't move files to the Recycle Bin" is kept per volume, under its GUID.
    std::array<wchar_t, 64> volume{};
    if (!GetVolumeNameForVolumeMountPointW(volumeRoot, volume.data(), static_cast<DWORD>(volume.size()))) {
        return false;
    }
    const std::wstring name(volume.data());
    const std::size_t open = name.find(L'{');
    const std::size_t close = name.find(L'}');
    return open != std::wstring::npos && close != std::wstring::npos && open < close &&
           isOne(HKEY_CURRENT_USER,
                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\" +
                     name.substr(open, close - open + 1),
                 L"NukeOnDelete");
}

} // namespace

std::wstring PlatformFileSystem::VolumeOf(const std::wstring& folder)
{
    // A file at a drive's root lies in folder "E:", which names that drive's current folder.
    const std::wstring asked = folder.size() == 2 && folder[1] == L':' ? folder + L'\\' : folder;
    std::vector<wchar_t> root(asked.size() + MAX_PATH, L'\0');
    if (!GetVolumePathNameW(asked.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return {};
    }
    return root.data();
}

bool PlatformFileSystem::HasRecycleBin(const std::wstring& root)
{
    // Windows keeps a bin on fixed drives only: sticks and memory cards, network shares, optical
    // and RAM disks delete for good. And the shell reports on a bin only where it finds one (under
    // Wine, a missing trash folder fails here).
    if (root.empty() || GetDriveTypeW(root.c_str()) != DRIVE_FIXED || RecycleBinTurnedOff(root.c_str())) {
        return false;
    }
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof(bin);
    return SUCCEEDED(SHQueryRecycleBinW(root.c_str(), &bin));
}

bool PlatformFileSystem::AskToReplace(HWND owner, const std::vector<std::wstring>& /*takenPaths*/)
{
    return MessageBoxW(owner,
                       L"Some files already exist with some of the destination file names.\n"
                       L"Do you want to overwrite?!\n"
                       L"(The existing files will be sent to the recycle bin)",
                       L"Warning!", MB_ICONWARNING | MB_YESNO) == IDYES;
}
