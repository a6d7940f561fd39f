#pragma once

#include <map>
#include <string>

// The text of journals (see JournalRecord.h) and the identities their steps name.

// UTF-16 text as UTF-8 bytes, written exactly: a lone surrogate, which a Windows name may hold, is
// written as its three-byte sequence rather than refused or replaced.
std::string JournalText(const std::wstring& text);
// The inverse; false for bytes JournalText never writes.
bool FromJournalText(const std::string& bytes, std::wstring& text);

// Whether `text` can stand in a record field: no tab, line break or other control character
// (U+007F is no control character to the file system, and names may hold it).
bool FitsInRecord(const std::wstring& text);

// What FileIdentity learns of the volume of a folder, asked once a folder.
struct VolumeFacts {
    unsigned long serial = 0;
    // False on file systems that keep no lasting index of a file (FAT, exFAT): there a file's
    // index is where its entry lies, which a rename changes.
    bool stableIndex = true;
};
// By folder, upper-cased.
using KnownVolumes = std::map<std::wstring, VolumeFacts>;

// The facts of the volume the entries of `folder` lie on, asked once a folder; false when the
// system cannot tell.
bool VolumeOf(const std::wstring& folder, KnownVolumes& volumes, VolumeFacts& volume);

// What an identity is made of (see FileIdentity).
struct EntryFacts {
    long long index = 0;
    long long created = 0;
    long long written = 0;
    long long size = 0;
    bool isFolder = false;
};
// The identity FileIdentity writes for an entry with these facts on `volume`.
std::string IdentityText(const VolumeFacts& volume, const EntryFacts& entry);

// What tells one file from another that took its name since: the serial number of the volume of
// its folder, the file's index on it and its creation time, as "SERIAL:INDEX:CREATED" in hex.
// Where the volume keeps no lasting index, what it does keep: "SERIAL:t:CREATED:WRITTEN:SIZE"
// (see IsWeakIdentity). The entry itself is asked, never what a link or junction leads to: the
// renamer moves the link. Empty when the entry cannot be opened.
std::string FileIdentity(const std::wstring& path, KnownVolumes& volumes);

// Whether `identity` is one FileIdentity writes (or empty, which it writes when it cannot tell).
bool IsWellFormedIdentity(const std::string& identity);

// Whether `identity` was made from sizes and times alone, which two files may share.
bool IsWeakIdentity(const std::string& identity);
// Whether two identities with a file index name the same index on the same volume: the same
// entry, or a new one the file system gave a deleted entry's index. Their creation times may
// still differ where a file system reports the last write as the creation time.
bool SameFileIndex(const std::string& first, const std::string& second);
