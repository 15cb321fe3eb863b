// The exit statuses of a run, the same in both faces of the program.
#pragma once

namespace m30 {

constexpr int kStatusWritten = 0;      // no diagnostic; the output written
constexpr int kStatusDiagnostics = 1;  // at least one diagnostic; no output written
constexpr int kStatusFatal = 2;        // a fatal stop (or, on the command line, a usage error)

}  // namespace m30
