#pragma once

#include <ostream>
#include <string>

#include "rename/PathList.h"
#include "rename/RenamePrediction.h"

// The prediction file by file ("OLD -> NEW", "missing: PATH", "refused: PATH (why)"), then
// "taken: PATH" lines and the summary line the run would end with.
void WriteDryRun(const PathList& paths, const RenamePrediction& prediction, std::wostream& stream);
