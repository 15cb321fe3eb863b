// One whole run of the dialogue: the prompt, the pass, the verdict and the
// writing of aa.yy, with every fatal stop turned into its message and status.
#pragma once

#include "console.h"
#include "output/exit_status.h"
#include "file_system.h"
#include "macro_30.h"

namespace m30 {

// Runs the program and returns its exit status.
int run_macro_30(Console& console, FileSystem& files, Limits limits = {});

}  // namespace m30
