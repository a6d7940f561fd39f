/*
 * Writes a dry run's prediction to `stream`. Lines come in this order: why nothing could start (no
 * folder, an open file, a file that cannot be moved aside), then one line per file, then the names
 * already taken, then how the run would end. `paths` and `prediction.files` are read side by side
 * by index.
 */
#include "bulkrename/DryRun.h"

#include "diagnostics/DiagnosticStream.h"
#include "bulkrename/RunReport.h"

namespace {

using Fate = RenamePrediction::Fate;

} // namespace

void WriteDryRun(const PathList& paths, const RenamePrediction& prediction, std::wostream& stream)
{
    // The label, then the path written with a line end.
    const auto line = [&stream](const wchar_t* label, const std::wstring& path) {
        stream << label;
        WriteUtf8(path, true, stream);
    };
    if (!prediction.unplaced.empty()) {
        line(L"no folder holds: ", prediction.unplaced);
    }
    if (!prediction.open.empty()) {
        line(L"open: ", prediction.open);
    }
    if (!prediction.cannotMoveAside.empty()) {
        stream << L"cannot move aside: ";
        WriteUtf8(prediction.cannotMoveAside + L" (" + prediction.cannotMoveAsideReason + L")", true, stream);
    }
    // prediction.files[i] describes paths[i], so both must come in the same order.
    for (std::size_t i = 0; i < prediction.files.size(); ++i) {
        const RenamePrediction::File& file = prediction.files[i];
        switch (file.fate) {
        case Fate::Renamed:
            // The old path stays on the line and " -> new" ends it, e.g. "C:\a.txt -> C:\b.txt".
            WriteUtf8(paths[i], false, stream);
            line(L" -> ", file.finalPath);
            break;
        case Fate::Missing: line(L"missing: ", paths[i]); break;
        case Fate::Refused:
            stream << L"refused: ";
            WriteUtf8(paths[i], false, stream);
            stream << L" (";
            WriteUtf8(file.reason, false, stream);
            stream << L")" << std::endl;
            break;
        }
    }
    for (const std::wstring& path : prediction.taken) {
        line(L"taken: ", path);
    }
    const auto summary = [&stream](const wchar_t* label, const OperationResult& result) {
        stream << label;
        // SummaryLine gives narrow text. Each byte becomes one wide unit before WriteUtf8.
        const std::string text = SummaryLine(result);
        WriteUtf8(std::wstring(text.begin(), text.end()), true, stream);
    };
    // With no taken names there is nothing to ask, so one outcome is written. Otherwise both
    // answers to the single question are shown.
    if (prediction.taken.empty()) {
        summary(L"would end: ", prediction.result);
    } else {
        summary(L"would ask once; after Yes: ", prediction.result);
        summary(L"after No: ", prediction.declined);
    }
}
