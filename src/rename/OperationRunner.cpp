/*
 * Each Alphabetize overload builds a fresh FilesRenamerAlphabetize from the owner window and the
 * path list, either copied or taken over. Run then prepares the renamer from this runner's
 * settings and the optional observer, and renames into the caller's result.
 */
#include "rename/OperationRunner.h"

#include "rename/FilesRenamerAlphabetize.h"

#include <utility>

OperationRunner::OperationRunner() : ownerWindow(nullptr), pathsSpelled(false)
{
}

OperationRunner::~OperationRunner()
{
    ownerWindow = nullptr;
}

void OperationRunner::Alphabetize(OperationResult& result, PathList& paths)
{
    FilesRenamerAlphabetize renamer(ownerWindow, paths);
    Run(renamer, nullptr, result);
}

void OperationRunner::Alphabetize(OperationResult& result, PathList& paths, RenameObserver& observer)
{
    FilesRenamerAlphabetize renamer(ownerWindow, paths);
    Run(renamer, &observer, result);
}

void OperationRunner::Alphabetize(OperationResult& result, PathList&& paths)
{
    FilesRenamerAlphabetize renamer(ownerWindow, std::move(paths));
    Run(renamer, nullptr, result);
}

void OperationRunner::Alphabetize(OperationResult& result, PathList&& paths, RenameObserver& observer)
{
    FilesRenamerAlphabetize renamer(ownerWindow, std::move(paths));
    Run(renamer, &observer, result);
}

void OperationRunner::Run(FilesRenamer& renamer, RenameObserver* observer, OperationResult& result) const
{
    // Both settings are applied before Rename, the one call that acts on them; with a null
    // observer no steps are told to anyone.
    if (pathsSpelled) {
        renamer.TakeSpelledSources();
    }
    if (observer != nullptr) {
        renamer.Observe(*observer);
    }
    renamer.Rename(result);
}
