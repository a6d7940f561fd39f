#pragma once

#include <string>

#include "rename/PathList.h"

// Appends the paths of a list file, one a line, as people make such lists: UTF-16 after its
// byte-order mark; else UTF-8 (a BOM allowed); else, for a list without a BOM that is not UTF-8,
// the code page cmd's "dir > list.txt" or an editor's "ANSI" wrote it in (see DecodeListText).
// CR LF line ends and blank lines are allowed; quotes around a line, as Explorer's "Copy as path"
// writes them, are taken off; a line naming the list itself (which "dir /b /s > list.txt" writes)
// is left out, and `namedItself` set. Returns false, with `problem` set, when the file cannot be
// read or is no such text (naming the first line that is not), or when the system's code pages
// read a line as two different files that both exist.
bool ReadPathListFile(const std::wstring& listFile, PathList& paths, std::wstring& problem,
                      bool* namedItself = nullptr);
