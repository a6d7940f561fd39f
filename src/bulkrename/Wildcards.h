#pragma once

#include <string>

#include "rename/PathList.h"

// cmd hands a program its wildcards as typed; Windows programs expand them themselves.

// Whether `path` holds `*` or `?` (no Windows name holds them) past a `\\?\` prefix.
bool HasWildcards(const std::wstring& path);

// Appends what the last name of `pattern` matches, by the system's own rules (a pattern may match
// an entry by its short name), in the order Explorer sorts names; "." and "..", hidden and system
// entries are left out (they are renamed only when named). Each match keeps the pattern's folder
// as typed. False, with `problem` set, when a name before the last holds a wildcard or nothing
// matches.
bool ExpandWildcards(const std::wstring& pattern, PathList& paths, std::wstring& problem);
