#pragma once

#include <string>
#include <vector>

// Where journals live unless the command line says otherwise: "Quillmoss\Journal" under the
// user's local application-data folder; empty when the system names no such folder.
std::wstring DefaultJournalFolder();

// The journals in `folder`, oldest first (their names are the times they were made).
std::vector<std::wstring> JournalsIn(const std::wstring& folder);
