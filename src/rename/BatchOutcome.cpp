#include "rename/BatchOutcome.h"

const wchar_t* ReasonText(BatchOutcome::Kept why)
{
    switch (why) {
    case BatchOutcome::Kept::PathsInsideTooLong: return L"paths inside would grow too long";
    case BatchOutcome::Kept::ExtensionInFolderName: return L"its extension lies in a folder name";
    case BatchOutcome::Kept::NewPathTooLong: return L"its new path would be too long";
    case BatchOutcome::Kept::BatchFolderAtNewPath: return L"a folder holding files of the batch stands at its new path";
    case BatchOutcome::Kept::KeptNameAtNewPath: return L"a file that keeps its name holds its new path";
    case BatchOutcome::Kept::RenameFailed: return L"the system refused the rename";
    case BatchOutcome::Kept::NoRecycleBin: return L"its new name is taken and this drive has no recycle bin";
    case BatchOutcome::Kept::GaveNameBack: return L"gave its new name back to a file that could not be renamed";
    case BatchOutcome::Kept::NoReason: break;
    }
    return L"";
}

const wchar_t* ReasonText(BatchOutcome::Stop why)
{
    switch (why) {
    case BatchOutcome::Stop::NoFolderHolds: return L"no folder holds it";
    case BatchOutcome::Stop::Open: return L"it is open";
    case BatchOutcome::Stop::FolderTooLongForTemporaryNames: return L"its folder is too long for temporary names";
    case BatchOutcome::Stop::NoTemporaryName: return L"the system made no temporary name in its folder";
    case BatchOutcome::Stop::PathTooLongForShell: return L"its path is longer than the shell accepts";
    case BatchOutcome::Stop::MoveAsideFailed: return L"the system refused to move it aside";
    case BatchOutcome::Stop::None: break;
    }
    return L"";
}
