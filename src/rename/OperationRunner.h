#pragma once

#include <windows.h>

#include "rename/OperationResult.h"
#include "rename/PathList.h"
#include "rename/RenameObserver.h"

class FilesRenamer;

// The way into the bulk-rename engine: runs one rename of a path list and reports the outcome
// into a result the caller owns.
class OperationRunner {
public:
    OperationRunner();
    ~OperationRunner();

    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // Renames the paths to A, B, ... (see FilesRenamerAlphabetize); a new renamer every call,
    // so every batch starts at A.
    void Alphabetize(OperationResult& result, PathList& paths);
    // The same, telling `observer` of every step that moves something.
    void Alphabetize(OperationResult& result, PathList& paths, RenameObserver& observer);
    // The same with a list the caller needs no more: the renamer takes it over rather than a copy,
    // one copy fewer of every path of a large batch.
    void Alphabetize(OperationResult& result, PathList&& paths);
    void Alphabetize(OperationResult& result, PathList&& paths, RenameObserver& observer);

    HWND ownerWindow;
    // Set when the paths handed in are in the one spelling already (see PathSpelling.h), as a
    // front that checked them has them: the renamer then resolves only their folders.
    bool pathsSpelled;

private:
    void Run(FilesRenamer& renamer, RenameObserver* observer, OperationResult& result) const;
};
