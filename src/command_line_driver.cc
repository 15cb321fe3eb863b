/*
 * Takes one command line from its arguments to an exit status. Informational actions are answered
 * at once; otherwise the source is opened, the output and the pass state are built around each
 * other, the pass runs, and its verdict decides whether the text is delivered. Diagnostics do not
 * interrupt this path: they leave a flag that is read after the pass. Fatal stops and exhausted
 * memory arrive as exceptions and end in one error line with the fatal status.
 */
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

// The verdict: the text is put in place, or on standard output, only
// without diagnostics. A file it streamed into goes with the run otherwise.
int write_output(const MacroState& s, CommandLineOutput& output, const Options& options,
                 StandardStreams& io, ReplacementFile* file, const std::string& file_error) {
  if (s.error_flag != 0) return kStatusDiagnostics;
  // Tested before the file is, because for "-" run creates no file and a null one is expected
  // here.
  if (options.output == "-") {
    io.write_crlf(output.file_buffer.blocks());
    return kStatusWritten;
  }
  // The order matters: the flush hands over the text still buffered, and a failed flush skips the
  // commit, so a partial text is not put in place.
  if (file == nullptr || !output.file_buffer.flush_stream() || !file->commit()) {
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = options.output,
                    .reason = file != nullptr ? file->error_text() : file_error};
  }
  return kStatusWritten;
}

int run(const Options& options, StandardStreams& io, FileSystem& files, Limits limits,
        Threading threading) {
  try {
    std::unique_ptr<ByteSource> source = open_source(options, files);
    // The text streams into its file as it is made; for standard output it
    // is held until the verdict.
    std::unique_ptr<ReplacementFile> file;
    std::string file_error;
    if (options.output != "-") {
      file = files.create_replacement(options.output, true);
      // The failure is only noted here, so the pass still runs and reports its diagnostics;
      // write_output raises it if there were none.
      if (file == nullptr) file_error = files.error_text();
    }
    // The output gets a bare pointer to the file, so the file is declared first and outlives it.
    auto output = std::make_unique<CommandLineOutput>(io, options.source_name, options.warnings,
                                                      file.get(), threading);
    auto state = std::make_unique<MacroState>(*output, PassOptions{.limits = limits});
    macro_process(*state, *source);
    // Lets go of the source before the commit, since the output path may name the same file.
    source.reset();
    return write_output(*state, *output, options, io, file.get(), file_error);
  } catch (const FatalStop& stop) {
    io.print_error(fatal_line(options.source_name, stop));
  } catch (const std::bad_alloc&) {
    io.print_error(fatal_line(options.source_name, FatalStop{FatalKind::memory}));
  }
  return kStatusFatal;
}

}  // namespace

int run_command_line(std::span<const std::string_view> args, StandardStreams& io, FileSystem& files,
                     Limits limits, Threading threading) {
  ParsedCommandLine parsed = parse_command_line(args);
  if (!parsed.ok()) {
    io.print_error(parsed.error);
    return kStatusFatal;
  }
  if (parsed.options.action != Options::Action::run) return show(io, parsed.options);
  return run(parsed.options, io, files, limits, threading);
}

}  // namespace m30
