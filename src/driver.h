// One whole run of the program: the dialogue, the pass, the verdict and the
// writing of aa.yy, with every fatal stop turned into its message and status.
#pragma once

#include "console.h"
#include "file_system.h"
#include "macro_30.h"
#include "threading.h"

namespace m30 {

// Exit statuses.
constexpr int kStatusWritten = 0;      // no diagnostic; aa.yy written
constexpr int kStatusDiagnostics = 1;  // at least one diagnostic; aa.yy untouched
constexpr int kStatusFatal = 2;        // a fatal stop

// Runs the program and returns its exit status.
int run_macro_30(Console& console, FileSystem& files, Limits limits = {},
                 Threading threading = Threading::pipelined);

}  // namespace m30
