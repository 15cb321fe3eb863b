// One run in the command-line mode: the arguments read, the source opened,
// the pass, and the expanded text written where -o says, with every fatal
// stop turned into its line on standard error and status 2.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "file_system.h"
#include "macro_30.h"
#include "standard_streams.h"

namespace m30 {

// What a run knows of its surroundings besides its streams and files: what
// the environment says about colour (NO_COLOR set and not empty; TERM
// "dumb", or unset where gcc reads that as no colour), for --color=auto.
struct RunEnvironment {
  bool no_color = false;
  bool dumb_terminal = false;
};

// Runs the command line (argv[0] left out) and returns the exit status:
// 0 written (or --help, --version, --explain), 1 diagnostics, 2 a fatal stop
// or a usage error. listing_bound: the most bytes of a listing's rows and
// tables (Listing::kBound unless a test wants a small one).
int run_command_line(std::span<const std::string_view> args, StandardStreams& io, FileSystem& files,
                     Limits limits = {}, RunEnvironment environment = {},
                     std::uint64_t listing_bound = std::uint64_t{1} << 30);

}  // namespace m30
