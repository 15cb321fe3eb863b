// The console and the files of the system the program is built for. Each
// platform defines these in its own platform-NAME.cc; the build links the
// one for its target, so the program's code names no platform.
#pragma once

#include <memory>

#include "console.h"
#include "file_system.h"

namespace m30 {

// The console of this process: standard input, output and error.
std::unique_ptr<Console> make_platform_console();

// The file system, with names in UTF-8 where the platform's own are not bytes.
std::unique_ptr<FileSystem> make_platform_file_system();

}  // namespace m30
