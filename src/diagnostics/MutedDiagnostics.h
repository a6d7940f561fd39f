#pragma once

#include <ios>

#include "diagnostics/DiagnosticStream.h"

// While it lives, nothing reaches the diagnostic stream: a dry run is the engine itself, whose
// lines about what it does are not what a preview prints.
class MutedDiagnostics {
public:
    MutedDiagnostics() : state(DiagnosticStream().rdstate()) { DiagnosticStream().setstate(std::ios::badbit); }
    ~MutedDiagnostics() { DiagnosticStream().clear(state); }

    MutedDiagnostics(const MutedDiagnostics&) = delete;
    MutedDiagnostics& operator=(const MutedDiagnostics&) = delete;

private:
    std::ios::iostate state;
};
