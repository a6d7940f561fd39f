#pragma once

#include <string>

// A mistyped option must never be taken for a path: "/dry-run" taken as a missing file would let
// the rest of the batch be renamed for real when a preview was asked for.

// Whether `argument` reads as an option: "-x", "--x" (also with a dash pasted from a document,
// "\u2013dry-run"), or "/word" where no such path exists (cmd's way of writing options). "-" alone
// and paths that exist are paths.
bool LooksLikeOption(const std::wstring& argument);

// "unknown option /dry-run (did you mean --dry-run?)", the question only where one of ours is
// close to what was typed.
std::wstring UnknownOptionProblem(const std::wstring& argument);
