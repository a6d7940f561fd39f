#include "rename/RenamePrediction.h"

#include "diagnostics/MutedDiagnostics.h"
#include "rename/BatchOutcome.h"
#include "rename/FilesRenamerAlphabetize.h"
#include "rename/FilesRenamerRestore.h"
#include "rename/OverlayFileSystem.h"

namespace {

// `make` builds the renamer that is to run; each run takes a renamer of its own, on `overlay`,
// telling its lines to no one.
template <typename MakeRenamer>
void RunOn(OverlayFileSystem& overlay, const MakeRenamer& make, BatchOutcome& outcome, OperationResult& result)
{
    const MutedDiagnostics quiet;
    auto renamer = make();
    renamer.WorkOn(overlay);
    renamer.RecordOutcome(outcome);
    renamer.Rename(result);
}

template <typename MakeRenamer>
RenamePrediction Predict(const PathList& paths, const MakeRenamer& make)
{
    using Fate = RenamePrediction::Fate;
    RenamePrediction prediction;
    BatchOutcome outcome;
    OverlayFileSystem overlay(true);
    RunOn(overlay, make, outcome, prediction.result);

    switch (outcome.stop) {
    case BatchOutcome::Stop::None: break;
    case BatchOutcome::Stop::NoFolderHolds: prediction.unplaced = paths[outcome.stopSource]; return prediction;
    case BatchOutcome::Stop::Open: prediction.open = paths[outcome.stopSource]; return prediction;
    default:
        prediction.cannotMoveAside = paths[outcome.stopSource];
        prediction.cannotMoveAsideReason = ReasonText(outcome.stop);
        return prediction;
    }

    prediction.files.resize(paths.size());
    for (std::size_t s = 0; s < paths.size(); ++s) {
        const BatchOutcome::Source& source = outcome.sources[s];
        RenamePrediction::File& file = prediction.files[s];
        switch (source.fate) {
        case BatchOutcome::Fate::Missing: break;
        case BatchOutcome::Fate::Renamed:
            file.fate = Fate::Renamed;
            file.finalPath = overlay.WhereIsNow(outcome.paths[s]);
            break;
        // A file the renamer never reached in a batch that did not stop keeps its name, as a
        // refused one does.
        case BatchOutcome::Fate::NotReached:
        case BatchOutcome::Fate::Kept:
            file.fate = Fate::Refused;
            file.finalPath = overlay.WhereIsNow(outcome.paths[s]);
            file.reason = ReasonText(source.why == BatchOutcome::Kept::NoReason ? BatchOutcome::Kept::RenameFailed
                                                                                : source.why);
            break;
        }
    }

    prediction.taken = overlay.TakenPaths();
    if (!prediction.taken.empty()) {
        // After No the renamer puts everything back: its own answer, on a fresh overlay.
        OverlayFileSystem declining(false);
        BatchOutcome declinedOutcome;
        RunOn(declining, make, declinedOutcome, prediction.declined);
    }
    return prediction;
}

} // namespace

RenamePrediction PredictRename(const PathList& paths)
{
    return Predict(paths, [&paths] { return FilesRenamerAlphabetize(nullptr, paths); });
}

RenamePrediction PredictRestore(const PathList& paths, const std::vector<std::wstring>& names)
{
    return Predict(paths, [&paths, &names] { return FilesRenamerRestore(nullptr, paths, names); });
}
