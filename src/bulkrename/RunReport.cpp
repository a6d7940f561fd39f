#include "bulkrename/RunReport.h"

#include <algorithm>

#include "bulkrename/ConsoleText.h"
#include "bulkrename/RunWatcher.h"
#include "diagnostics/DiagnosticStream.h"
#include "rename/FilesRenamer.h"

void ReportProblem(const std::string& text, const std::wstring& path)
{
    ErrorPrintf("QuillmossRename: %s%s\n", text.c_str(), ConsoleText(path).c_str());
}

void NameOpenFile(const PathList& paths)
{
    const auto open = std::find_if(paths.begin(), paths.end(), IsFileLocked);
    if (open != paths.end()) {
        ErrorPrintf("QuillmossRename: %s is open in another program; nothing was renamed: close it and run this "
                    "again\n",
                    ConsoleText(*open).c_str());
    }
}

std::string SummaryLine(const OperationResult& result)
{
    std::string message;
    for (const wchar_t unit : result.message) {
        if (unit == L'\n') {
            message += "\\n";
        } else if (unit == L'"' || unit == L'\\') {
            message += '\\';
            message += static_cast<char>(unit);
        } else {
            message += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
    }
    std::string status;
    for (const wchar_t* name = OperationStatusName(result.statusCode); *name != L'\0'; ++name) {
        status += static_cast<char>(*name);
    }
    return "status=" + std::to_string(result.statusCode) + " " + status +
           " operation=" + std::to_string(result.operationCode) +
           " succeeded=" + std::to_string(result.succeededCount) + " failed=" + std::to_string(result.failedCount) +
           " message=\"" + message + "\"";
}

void ReportEndOfRun(const OperationResult& result, const RunWatcher& watcher, bool verbose, const JournalOfRun& journal,
                    const char* what, const std::function<void()>& nameOpenFile)
{
    if (verbose) {
        std::string lines;
        for (const BatchFile& file : watcher.Renamed()) {
            lines += ConsoleText(file.oldPath) + " -> " + ConsoleText(file.finalPath) + "\n";
        }
        WriteError(lines);
    }
    if (result.statusCode == FilesOpen) {
        nameOpenFile();
    }
    if (!journal.path.empty()) {
        const std::string path = ConsoleText(journal.path);
        if (!journal.finished) {
            ErrorPrintf("QuillmossRename: journal %s, not written to its end: the %s counts as cut short; to put "
                        "back what it moved, run: QuillmossRename --recover \"%s\"\n",
                        path.c_str(), what, path.c_str());
        } else if (watcher.AwayFromOldNames() > 0) {
            ErrorPrintf("QuillmossRename: journal %s; to undo this %s, run: QuillmossRename --undo \"%s\"\n",
                        path.c_str(), what, path.c_str());
        } else {
            ErrorPrintf("QuillmossRename: journal %s; nothing was renamed, so there is nothing to undo\n", path.c_str());
        }
    }
    WriteError(SummaryLine(result) + "\n");
}
