// The console, the standard streams, the files and the arguments of the
// system the program is built for. Each platform defines these in its own
// platform-NAME.cc; the build links the one for its target, so the program's
// code names no platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "file_system.h"
#include "standard_streams.h"

namespace m30 {

// The console of this process: standard input and output.
std::unique_ptr<Console> make_platform_console();

// Standard output and standard error, for the command-line mode and the
// check of both at the end of any run.
std::unique_ptr<StandardStreams> make_platform_streams();

// The file system, with names in UTF-8 where the platform's own are not bytes.
std::unique_ptr<FileSystem> make_platform_file_system();

// The arguments after the program's name, in UTF-8 where the platform's own
// are not bytes; argc and argv are main's.
std::vector<std::string> platform_arguments(int argc, char** argv);

}  // namespace m30
