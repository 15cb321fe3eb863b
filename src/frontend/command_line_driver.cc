#include "command_line_driver.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "command_line.h"
#include "command_line_output.h"
#include "diagnostic_text.h"
#include "exit_status.h"
#include "fatal.h"
#include "listing.h"
#include "pass_output_pair.h"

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
    case Options::Action::lsp:  // served by main, never here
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
  if (options.output == "-") {
    io.write_crlf(output.file_buffer.blocks());
    return kStatusWritten;
  }
  if (file == nullptr || !output.file_buffer.flush_stream() || !file->commit()) {
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = options.output,
                    .reason = file != nullptr ? file->error_text() : file_error};
  }
  return kStatusWritten;
}

// The listing's bytes into its replacement file.
class FileSink final : public ListingSink {
 public:
  explicit FileSink(ReplacementFile& file) : file_(file) {}
  bool write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  ReplacementFile& file_;
};

// The listing on standard output (-l -). A failed write is found, and fails
// the run, when the streams are finished.
class StandardOutputSink final : public ListingSink {
 public:
  explicit StandardOutputSink(StandardStreams& io) : io_(io) {}
  bool write(std::string_view bytes) override {
    io_.print(bytes);
    return true;
  }

 private:
  StandardStreams& io_;
};

// A listing being made, where -l says.
struct ListingRun {
  std::string path;
  std::unique_ptr<ReplacementFile> file;  // null for standard output
  std::unique_ptr<ListingSink> sink;
  std::unique_ptr<Listing> listing;
};

// The listing -l asks for, or null without -l. A file that cannot be created
// is a fatal stop, before the pass.
std::unique_ptr<ListingRun> open_listing(const Options& options, StandardStreams& io,
                                         FileSystem& files) {
  if (!options.listing.has_value()) return nullptr;
  auto run = std::make_unique<ListingRun>();
  run->path = *options.listing;
  if (run->path == "-") {
    run->sink = std::make_unique<StandardOutputSink>(io);
  } else {
    run->file = files.create_replacement(run->path, false);
    if (run->file == nullptr) {
      throw FatalStop{
          .kind = FatalKind::write_error, .path = run->path, .reason = files.error_text()};
    }
    run->sink = std::make_unique<FileSink>(*run->file);
  }
  run->listing = std::make_unique<Listing>(*run->sink, options.source_name, options.warnings);
  return run;
}

// Ends the listing with its tables and puts its file in place; a listing that
// cannot be written is a fatal stop. The listing is gone afterwards, either way.
void close_listing(std::unique_ptr<ListingRun>& listing) {
  std::unique_ptr<ListingRun> run = std::move(listing);
  bool ok = run->listing->finish();
  if (ok && run->file != nullptr) ok = run->file->commit();
  if (!ok) {
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = run->path,
                    .reason = run->file != nullptr ? run->file->error_text() : std::string()};
  }
}

// After a fatal stop the listing holds what was made, the stop's line and
// the tables as they stood. Its own failure is told after the stop's line.
void close_listing_after(std::unique_ptr<ListingRun>& listing, const FatalStop& stop,
                         const Options& options, StandardStreams& io) {
  if (listing == nullptr) return;
  try {
    listing->listing->fatal_stop(stop);
    close_listing(listing);
  } catch (const FatalStop& failed) {
    io.print_error(fatal_line(options.source_name, failed));
  } catch (const std::bad_alloc&) {
    listing.reset();  // no listing; the stop's own line was printed
  }
}

// An output that is the source file would replace it when put in place: the
// source would be lost (a slip such as "-o prog.asm prog"). That is refused
// before anything is made.
void refuse_source_as_output(const Options& options, const ByteSource& source, FileSystem& files) {
  if (options.listing.has_value() && *options.listing == options.output && options.output != "-") {
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = options.output,
                    .reason = "is named for both the output and the listing"};
  }
  auto refuse_if_source = [&](const std::string& path) {
    if (path == "-" || !files.is_source(path, source)) return;
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = path,
                    .reason = "is the source file; it is not replaced"};
  };
  refuse_if_source(options.output);
  if (options.listing.has_value()) refuse_if_source(*options.listing);
}

int run(const Options& options, StandardStreams& io, FileSystem& files, Limits limits,
        Threading threading) {
  // Outside the try, so that after a fatal stop the listing can still be
  // ended with the tables as they stood.
  std::unique_ptr<ListingRun> listing;
  std::unique_ptr<MacroState> state;
  try {
    std::unique_ptr<ByteSource> source = open_source(options, files);
    refuse_source_as_output(options, *source, files);
    listing = open_listing(options, io, files);
    // The text streams into its file as it is made, with its CRLF line
    // ends; for standard output it is held until the verdict, which writes
    // it with them (write_crlf).
    std::unique_ptr<ReplacementFile> file;
    std::string file_error;
    if (options.output != "-") {
      file = files.create_replacement(options.output, false);
      if (file == nullptr) file_error = files.error_text();
    }
    LineEnd end = file != nullptr ? LineEnd::crlf : LineEnd::lf;
    auto output = std::make_unique<CommandLineOutput>(io, options.source_name, options.warnings,
                                                      file.get(), end, threading);
    // Only with -l does each event go through the pair to both.
    std::unique_ptr<PassOutputPair> both;
    if (listing != nullptr) both = std::make_unique<PassOutputPair>(*output, *listing->listing);
    PassOutput& out = both != nullptr ? static_cast<PassOutput&>(*both) : *output;
    state = std::make_unique<MacroState>(out, PassOptions{.limits = limits});
    macro_process(*state, *source);
    source.reset();
    // The listing is in place before the text, which a failed listing stops.
    if (listing != nullptr) close_listing(listing);
    return write_output(*state, *output, options, io, file.get(), file_error);
  } catch (const FatalStop& stop) {
    io.print_error(fatal_line(options.source_name, stop));
    close_listing_after(listing, stop, options, io);
  } catch (const std::bad_alloc&) {
    FatalStop stop{FatalKind::memory};
    io.print_error(fatal_line(options.source_name, stop));
    close_listing_after(listing, stop, options, io);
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
