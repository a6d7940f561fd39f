#pragma once

#include <string>
#include <vector>

#include "bulkrename/RenameCommandLine.h"

// The rename of the batch `request` names, with its journal: warns of batches of this user's that
// never finished, runs the engine, and tells how it ended; returns the exit code. `arguments` are
// the command line the request was read from, read again only to name a file open elsewhere.
int RunRename(RenameRequest& request, const std::vector<std::wstring>& arguments);
