#include "command_line_driver.h"

#include <memory>
#include <new>
#include <string>

#include "command_line.h"
#include "command_line_output.h"
#include "diagnostic_text.h"
#include "driver.h"
#include "fatal.h"

namespace m30 {

namespace {

// --help, --version and --explain print their text and succeed.
int show(StandardStreams& io, const Options& options) {
  switch (options.action) {
    case Options::Action::help:
      io.print(help_text());
      break;
    case Options::Action::version:
      io.print(version_text());
      break;
    case Options::Action::explain:
      io.print(explain_text(options.explain));
      break;
    case Options::Action::run:
      break;
  }
  return kStatusWritten;
}

std::unique_ptr<ByteSource> open_source(const Options& options, FileSystem& files) {
  std::unique_ptr<ByteSource> source = options.source_is_stdin()
                                           ? files.open_standard_input()
                                           : files.open_source(options.source_path);
  if (source == nullptr) {
    throw FatalStop{
        .kind = FatalKind::open_error, .path = options.source_path, .reason = files.error_text()};
  }
  return source;
}

// The verdict: the text is written, to a file or standard output, only
// without diagnostics.
int write_output(const MacroState& s, const CommandLineOutput& output, const Options& options,
                 StandardStreams& io, FileSystem& files) {
  if (s.error_flag != 0) return kStatusDiagnostics;
  std::vector<std::string_view> blocks = output.file_buffer.blocks();
  if (options.output == "-") {
    io.write_crlf(blocks);
  } else if (!files.write_text_atomically(options.output, blocks)) {
    throw FatalStop{
        .kind = FatalKind::write_error, .path = options.output, .reason = files.error_text()};
  }
  return kStatusWritten;
}

int run(const Options& options, StandardStreams& io, FileSystem& files, Limits limits) {
  try {
    std::unique_ptr<ByteSource> source = open_source(options, files);
    auto output = std::make_unique<CommandLineOutput>(io, options.source_name, options.warnings);
    auto state = std::make_unique<MacroState>(*output, PassOptions{.limits = limits});
    macro_process(*state, *source);
    source.reset();
    return write_output(*state, *output, options, io, files);
  } catch (const FatalStop& stop) {
    io.print_error(fatal_line(options.source_name, stop));
  } catch (const std::bad_alloc&) {
    io.print_error(fatal_line(options.source_name, FatalStop{FatalKind::memory}));
  }
  return kStatusFatal;
}

}  // namespace

int run_command_line(std::span<const std::string_view> args, StandardStreams& io, FileSystem& files,
                     Limits limits) {
  ParsedCommandLine parsed = parse_command_line(args);
  if (!parsed.ok()) {
    io.print_error(parsed.error);
    return kStatusFatal;
  }
  if (parsed.options.action != Options::Action::run) return show(io, parsed.options);
  return run(parsed.options, io, files, limits);
}

}  // namespace m30
