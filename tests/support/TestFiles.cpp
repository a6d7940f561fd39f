/*
 * File and folder helpers for tests that run on Windows or under Wine: scratch folders under
 * C:\qm-tests, temporary paths, byte reads and writes, recursive removal, folder links, listings,
 * UTF-8 conversion and a view of Wine's Linux Trash. Where a Win32 call cannot do the job under
 * Wine (removing a link as a link, removing a folder that still holds a dangling link, making a
 * link), RunHostCommand starts a host program through Z: with paths from wine_get_unix_file_name
 * and polls a condition until the work shows. The Trash helpers read XDG_DATA_HOME from this
 * process's environment, which ScopedNoRecycleBin points at a plain file while it lives.
 */
#include "support/TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "platform/FindHandle.h"
#include "platform/UniqueHandle.h"
#include "support/TestProcess.h"

namespace {

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + name;
}

} // namespace

namespace {

// A link removed as the entry it is: RemoveDirectoryW on Windows; under Wine, where that reaches
// the folder the link leads to, by the host.
void RemoveLink(const std::wstring& path)
{
    // RemoveDirectoryW covers folder links and DeleteFileW file links; the host's rm -f runs only
    // when both fail, and waits until the path no longer reads as a link.
    if (RemoveDirectoryW(path.c_str()) == FALSE && DeleteFileW(path.c_str()) == FALSE) {
        RunHostCommand(L"/bin/rm", {L"-f", L"--"}, {path}, [&path] { return !IsLink(path); });
    }
}

} // namespace

bool RunHostCommand(const std::wstring& program, const std::vector<std::wstring>& options,
                    const std::vector<std::wstring>& paths, const std::function<bool()>& done)
{
    // The program path is also the command line's first token, unquoted, so it must hold no
    // spaces.
    std::wstring commandLine = program;
    for (const std::wstring& option : options) {
        // Options are appended unquoted, exactly as given.
        commandLine += L" " + option;
    }
    for (const std::wstring& path : paths) {
        // The last name as written: Wine would look it up without case and may find another.
        const std::size_t slash = path.rfind(L'\\');
        // e.g. C:\qm-tests\a\Ä.txt: only C:\qm-tests\a goes through ToUnixPath. A path without a
        // backslash, or a folder with no Unix name (always so outside Wine), fails the whole
        // command before anything starts.
        const std::string folder = ToUnixPath(path.substr(0, slash));
        if (slash == std::wstring::npos || folder.empty()) {
            return false;
        }
        commandLine += L" \"" + FromUtf8(folder) + L"/" + path.substr(slash + 1) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // "Z:" puts the host path on the drive Wine maps to the Linux root; commandLine.data() gives
    // the writable buffer CreateProcessW requires.
    if (CreateProcessW((L"Z:" + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &started) == FALSE) {
        return false;
    }
    // The handles Wine returns for a host program are not its process's: closing them closed
    // handles of this process (its standard output among them). They are left open.
    return WaitUntil(done, std::chrono::seconds(10));
}

std::wstring MakeScratchFolder(const std::wstring& name)
{
    const std::wstring root = L"C:\\qm-tests";
    // The root's creation is not checked; an existing root is simply reused.
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = Join(root, name);
    // Removing first means each call starts from an empty folder, even when an earlier run left
    // files behind.
    RemoveTree(folder);
    CreateFolder(folder);
    return folder;
}

std::wstring MakeTemporaryFilePath(const std::wstring& tag)
{
    // Process id plus counter keep names apart within one process and across processes running at
    // once, e.g. qm-undo-4120-0.tmp, then qm-undo-4120-1.tmp.
    static std::atomic<unsigned> counter{0};
    std::array<wchar_t, MAX_PATH + 1> temp{};
    // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
    GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    return std::wstring(temp.data()) + L"qm-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L".tmp";
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsValid()) {
        // CREATE_ALWAYS truncates an existing file; with no sharing, nothing else can open it
        // until file closes the handle at scope end.
        throw std::runtime_error("cannot create " + ToUtf8(path));
    }
    DWORD written = 0;
    WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string ReadFileBytes(const std::wstring& path)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file.IsValid()) {
        // A file that cannot be opened reads the same as an empty file.
        return bytes;
    }
    std::array<char, 65536> chunk{};
    DWORD read = 0;
    // Reads 64 KiB at a time; the loop ends when ReadFile fails or returns zero bytes, which marks
    // end of file.
    while (ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
        bytes.append(chunk.data(), read);
    }
    return bytes;
}

void CreateFolder(const std::wstring& path)
{
    // An existing folder counts as success, so creating the same folder twice does not throw.
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("cannot create folder " + ToUtf8(path));
    }
}

void CopyFileTo(const std::wstring& from, const std::wstring& to)
{
    // FALSE lets the copy overwrite an existing target.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + ToUtf8(from) + " to " + ToUtf8(to));
    }
}

void RemoveTree(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist is nothing to remove.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // Links are removed before any descent, so the folder a link leads to is never emptied through
    // it.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveLink(path);
        return;
    }
    // Clearing the attributes first lets DeleteFileW and RemoveDirectoryW remove read-only entries
    // too.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    // Children go first, depth first, so each folder is empty by the time RemoveDirectoryW reaches
    // it.
    for (const std::wstring& name : ListFolder(path)) {
        RemoveTree(Join(path, name));
    }
    // A link whose folder is gone is seen by no Win32 call under Wine, yet keeps the folder
    // from being empty: the host removes what is left, links as links.
    if (RemoveDirectoryW(path.c_str()) == FALSE) {
        RunHostCommand(L"/bin/rm", {L"-rf", L"--"}, {path},
                       [&path] { return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target)
{
    // The Win32 link counts only when it is created and also reads as a reparse point; otherwise
    // ln -s runs, with target before link as ln expects.
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE && IsLink(link)) {
        return true;
    }
    return RunHostCommand(L"/bin/ln", {L"-s", L"--"}, {target, link}, [&link] { return IsLink(link); });
}

bool IsLink(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::vector<std::wstring> ListFolder(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    // A missing or unreadable folder gives an empty list.
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    // Sorted by wchar_t value; FolderHolds' binary search relies on this order.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring ShortNameIn(const std::wstring& folder, const std::wstring& name)
{
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    // FindHandle closes the search on every return; the loop runs only when FindFirstFileW gave a
    // valid handle.
    for (bool more = search.IsValid(); more; more = FindNextFileW(search.Get(), &found) != FALSE) {
        // The match is exact and case-sensitive; an empty result means no such name, or a name
        // without a short form.
        if (found.cFileName == name) {
            return found.cAlternateFileName;
        }
    }
    return std::wstring();
}

bool FolderHolds(const std::wstring& folder, const std::vector<std::wstring>& names)
{
    const std::vector<std::wstring> present = ListFolder(folder);
    return std::all_of(names.begin(), names.end(), [&present](const std::wstring& name) {
        // An empty names list gives true; each name is looked up by binary search in the sorted
        // listing.
        return std::binary_search(present.begin(), present.end(), name);
    });
}

std::string ToUnixPath(const std::wstring& windowsPath)
{
    // wine_get_unix_file_name is Wine's own export; look it up so the tests still link elsewhere.
    using Converter = char*(__cdecl*)(const wchar_t*);
    // Outside Wine the export is absent, GetProcAddress gives null, and ToUnixPath returns an
    // empty string.
    const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    char* unixPath = convert(windowsPath.c_str());
    if (unixPath == nullptr) {
        return {};
    }
    std::string result = unixPath;
    // The converted string is copied out and then released on the process heap.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    // The first call asks for the byte count and the second fills the buffer; with explicit
    // lengths no terminator is counted, so "Ä" gives 2 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    // The same two-call pattern in the other direction: count the wide characters, then convert
    // into a buffer of that size.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

namespace {

// The (Linux) folder where Wine looks for the Trash, as the programs this test starts see it.
std::wstring DataHome()
{
    std::array<wchar_t, 4096> value{};
    // The length returned excludes the terminator; when the variable is unset it is 0 and the
    // result is empty.
    const DWORD length = GetEnvironmentVariableW(L"XDG_DATA_HOME", value.data(), static_cast<DWORD>(value.size()));
    return std::wstring(value.data(), length);
}

// A Linux path as the programs see it, through Z:.
std::wstring ThroughZ(const std::wstring& unixPath)
{
    std::wstring windowsPath = L"Z:" + unixPath;
    std::replace(windowsPath.begin(), windowsPath.end(), L'/', L'\\');
    return windowsPath;
}

std::wstring TrashFolder()
{
    // With XDG_DATA_HOME unset, DataHome is empty and this yields Z:\Trash.
    return ThroughZ(DataHome() + L"/Trash");
}

std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two characters after it: "%C3%84" decodes to the two UTF-8 bytes of Ä, while
        // a trailing "%" or "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

} // namespace

std::wstring TrashFilesFolder()
{
    return TrashFolder() + L"\\files";
}

std::wstring TrashInfoFolder()
{
    return TrashFolder() + L"\\info";
}

std::string TrashedItemOrigin(const std::wstring& trashedName)
{
    const std::string info = ReadFileBytes(TrashInfoFolder() + L"\\" + trashedName + L".trashinfo");
    // Takes the first "Path=" in the .trashinfo file; a missing or unreadable file has none and
    // gives an empty origin.
    const std::size_t start = info.find("Path=");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = info.find('\n', start);
    // start + 5 skips "Path="; with no newline after it, end is npos and the rest of the file is
    // taken, so "Path=/tmp/a%20b\n" gives "/tmp/a b".
    return PercentDecode(info.substr(start + 5, end - start - 5));
}

ScopedNoRecycleBin::ScopedNoRecycleBin() : dataHome(DataHome())
{
    // A plain file at the data home's path plus "-no-trash", made the data home, puts the Trash
    // path under a file, so no Trash folder can be made there.
    const std::wstring unixBlocker = dataHome + L"-no-trash";
    blocker = ThroughZ(unixBlocker);
    WriteFileBytes(blocker, "not a folder");
    // Only this process's environment changes; programs it starts afterwards inherit the blocked
    // value.
    SetEnvironmentVariableW(L"XDG_DATA_HOME", unixBlocker.c_str());
}

ScopedNoRecycleBin::~ScopedNoRecycleBin()
{
    // The old value goes back before the blocker file is deleted.
    SetEnvironmentVariableW(L"XDG_DATA_HOME", dataHome.c_str());
    DeleteFileW(blocker.c_str());
}

void ClearTrash()
{
    // Only the contents: Wine sets the Trash folders up once per process and expects them to stay.
    for (const std::wstring& trashFolder : {TrashFilesFolder(), TrashInfoFolder()}) {
        for (const std::wstring& name : ListFolder(trashFolder)) {
            // RemoveTree removes any link in the Trash as a link, leaving the folder it leads to
            // untouched.
            RemoveTree(trashFolder + L"\\" + name);
        }
    }
}

std::vector<std::wstring> TemporaryFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> temporary;
    for (const std::wstring& name : ListFolder(folder)) {
        // The name needs at least one character between "qms" and ".tmp", hence more than 7; both
        // ends ignore case, so "QMS1.TMP" matches and "qms.tmp" does not.
        if (name.size() > 7 && CompareStringOrdinal(name.c_str(), 3, L"qms", 3, TRUE) == CSTR_EQUAL &&
            CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".tmp", 4, TRUE) == CSTR_EQUAL) {
            temporary.push_back(name);
        }
    }
    return temporary;
}
