#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bulkrename/RenameCommandLine.h"
#include "bulkrename/RunReport.h"

// The whole program: help, bad usage, the history, a dry run, a rename, an undo or a recovery;
// returns the exit code.
int RunRenameProgram(const std::vector<std::wstring>& arguments);

// Runs `program`; an exception that escapes it becomes one line on `errors`
// ("QuillmossRename: internal error: ...") and internalErrorExitCode.
int RunGuarded(const std::function<int()>& program, std::FILE* errors);
