#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The command line and the output of the small tools that scripts and people run (DriveWindow,
// InvokeMenu).

// The program's arguments, its own name left out, as CommandLineToArgvW splits them.
std::vector<std::wstring> ToolArguments();

// Writes `text` to `stream`: as wide text to a console, else as UTF-8 (a pipe or a file that a
// script reads).
void WriteText(HANDLE stream, const std::wstring& text);

// Writes `line` and "\n" to standard output.
void PrintLine(const std::wstring& line);
