#include "rename/journal/IdentityLookup.h"

#include <windows.h>
#include <winternl.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/NtQueryDirectory.h"
#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"

namespace {

// A folder is read when the run moves at least this share of it (one in so many).
constexpr std::size_t entriesPerMember = 16;

} // namespace

void IdentityLookup::Read(const std::vector<std::wstring>& paths)
{
    // Each folder with the names asked for in it, both exactly as spelled: on a host whose folders
    // tell case apart, "Dir" and "DIR" are two folders, and "a.txt" and "A.txt" two files.
    std::map<std::wstring, std::set<std::wstring>> byFolder;
    for (const std::wstring& path : paths) {
        byFolder[FolderOf(path)].insert(NameOf(path));
    }
    for (const auto& [folder, names] : byFolder) {
        const auto known = sizes.find(folder);
        if (known == sizes.end() || names.size() * entriesPerMember >= known->second) {
            ReadFolder(folder, names);
        }
    }
}

void IdentityLookup::ReadFolder(const std::wstring& folder, const std::set<std::wstring>& wanted)
{
    VolumeFacts volume;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const UniqueHandle handle(CreateFileW((folder + L"\\").c_str(), FILE_LIST_DIRECTORY, share, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsValid() || !VolumeOf(folder, volumes, volume)) {
        return;
    }
    std::set<std::wstring> wantedFolded;
    for (const std::wstring& name : wanted) {
        wantedFolded.insert(CaseFolded(name));
    }
    std::vector<unsigned char> buffer(std::size_t{64} * 1024);
    std::map<std::wstring, std::string> found;
    // How many entries answer to each wanted name compared without case, links included: a name
    // with a twin is asked about on its own, as the system resolves it.
    std::map<std::wstring, int> answering;
    std::size_t entries = 0;
    for (;;) {
        IO_STATUS_BLOCK status{};
        const NTSTATUS queried =
            NtQueryDirectoryFile(handle.Get(), nullptr, nullptr, nullptr, &status, buffer.data(),
                                 static_cast<ULONG>(buffer.size()), FileIdBothDirectoryInformation, FALSE, nullptr, FALSE);
        if (queried < 0) {
            break;
        }
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            ++entries;
            const std::wstring folded = CaseFolded(name);
            if (wantedFolded.count(folded) != 0) {
                ++answering[folded];
                if (wanted.count(name) != 0 && (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                    EntryFacts facts;
                    facts.index = entry->FileId.QuadPart;
                    facts.created = entry->CreationTime.QuadPart;
                    facts.written = entry->LastWriteTime.QuadPart;
                    facts.size = entry->EndOfFile.QuadPart;
                    facts.isFolder = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                    found[name] = IdentityText(volume, facts);
                }
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            at += entry->NextEntryOffset;
        }
    }
    sizes[folder] = entries;
    const std::wstring prefix = folder + L"\\";
    for (auto& [name, identity] : found) {
        if (answering[CaseFolded(name)] == 1) {
            listed[prefix + name] = std::move(identity);
        }
    }
}

std::string IdentityLookup::Identity(const std::wstring& path)
{
    const auto known = listed.find(path);
    return known != listed.end() ? known->second : FileIdentity(path, volumes);
}
