// The texts of --help and --version, for standard output.
#pragma once

#include <string_view>

namespace m30 {

// --help: the usage of both forms, the options, the diagnostic format, the
// exit statuses, and where to report bugs, for standard output.
std::string_view help_text();

// --version: "macro_30 VERSION", the copyright line, the licence and the
// free software notice.
std::string_view version_text();

}  // namespace m30
