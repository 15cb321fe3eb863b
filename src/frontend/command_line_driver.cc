#include "command_line_driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_line_output.h"
#include "diagnostic_text.h"
#include "exit_status.h"
#include "explanations.h"
#include "fatal.h"
#include "help_text.h"
#include "listing.h"
#include "pass_outputs.h"

static_assert(m30::Listing::kBound == std::uint64_t{1} << 30, "run_command_line's default");

namespace m30 {

namespace {

constexpr std::string_view kStandardInputName = "<stdin>";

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
      io.print(options.explained_warning ? warning_explanation(*options.explained_warning)
                                         : explain_text(options.explain));
      break;
    case Options::Action::run:
    case Options::Action::lsp:  // served by main, never here
      break;
  }
  return kStatusWritten;
}

struct OpenedSource {
  std::unique_ptr<ByteSource> bytes;
  std::string name;  // as the messages name it: the path opened, or <stdin>
};

// FILE as given when it names a file (a pipe such as /dev/fd/N included);
// else, when it is missing or a directory, FILE with ".asm" appended. An
// open error names what was tried.
OpenedSource open_source(const Options& options, FileSystem& files) {
  if (options.source_is_stdin()) {
    return {files.open_standard_input(), std::string(kStandardInputName)};
  }
  SourceCandidates candidates = source_candidates(options.source);
  PathKind kind = files.kind_of(candidates.as_given);
  std::string path = candidates.as_given;
  if (candidates.with_asm && kind != PathKind::other) path = *candidates.with_asm;
  std::unique_ptr<ByteSource> source = files.open_source(path, true);
  if (source == nullptr) {
    std::string reason = files.error_text();
    if (path != candidates.as_given) {
      reason += kind == PathKind::directory
                    ? " ('" + candidates.as_given + "' is a directory)"
                    : " (nor is there a file '" + candidates.as_given + "')";
    }
    throw FatalStop{.kind = FatalKind::open_error, .path = path, .reason = reason};
  }
  return {std::move(source), path};
}

// The name the messages give the source before it is opened.
std::string source_name_before_opening(const Options& options) {
  if (options.source_is_stdin()) return std::string(kStandardInputName);
  return source_candidates(options.source).as_given;
}

MessageOptions message_options(const Options& options, StandardStreams& io,
                               const RunEnvironment& environment) {
  bool colour = false;
  switch (options.colour) {
    case Colour::always:
      colour = true;
      break;
    case Colour::never:
      break;
    case Colour::automatic:
      colour = !environment.no_color && !environment.dumb_terminal && io.error_is_terminal();
      break;
  }
  return {.warnings = options.warnings,
          .style = {.caret = options.caret,
                    .colour = colour,
                    .unit = options.column_unit,
                    .tab_stop = options.tab_stop},
          .max_errors = options.max_errors,
          .format = options.format};
}

// The listing's bytes into its replacement file.
class FileSink final : public ListingSink {
 public:
  explicit FileSink(ReplacementFile& file) : file_(file) {}
  bool write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  ReplacementFile& file_;
};

// The listing on standard output (-l -) where no file can hold it until
// the verdict: it goes out as it is made. A failed write shows when
// standard output is flushed.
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

// Prints the held bytes from the first as text, as the listing is printed
// when it goes out as it is made (a Windows console turns its line feeds
// into CRLF). False when they cannot be read back.
bool print_held(HeldFile& held, StandardStreams& io) {
  char buffer[std::size_t{64} << 10];
  long n;
  while ((n = held.read(buffer, sizeof buffer)) > 0) {
    io.print(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return n == 0;
}

// A listing being made, where -l says.
struct ListingRun {
  std::string path;
  std::unique_ptr<ReplacementFile> file;  // null for standard output
  // For standard output, the file that holds the listing until the
  // verdict; null where the system has no room for one.
  std::unique_ptr<HeldFile> held;
  std::unique_ptr<ListingSink> sink;
  std::unique_ptr<Listing> listing;

  // Where the listing's bytes are, to be finished: its file, or the held one.
  ReplacementFile* stream() const { return file != nullptr ? file.get() : held.get(); }
};

// The listing -l asks for, or null without -l. A file that cannot be created
// is a fatal stop, before the pass.
std::unique_ptr<ListingRun> open_listing(const Options& options, std::string_view source_name,
                                         StandardStreams& io, FileSystem& files,
                                         std::uint64_t bound) {
  if (!options.listing.has_value()) return nullptr;
  auto run = std::make_unique<ListingRun>();
  run->path = *options.listing;
  if (run->path == "-") {
    run->held = files.create_held();
  } else {
    run->file = files.create_replacement(run->path);
    if (run->file == nullptr) {
      throw FatalStop{
          .kind = FatalKind::write_error, .path = run->path, .reason = files.error_text()};
    }
  }
  if (run->stream() != nullptr) {
    run->sink = std::make_unique<FileSink>(*run->stream());
  } else {
    run->sink = std::make_unique<StandardOutputSink>(io);
  }
  run->listing = std::make_unique<Listing>(*run->sink, source_name, options.warnings, bound);
  return run;
}

[[noreturn]] void listing_failed(const ListingRun& run) {
  throw FatalStop{.kind = FatalKind::write_error,
                  .path = run.path,
                  .reason = run.stream() != nullptr ? run.stream()->error_text() : std::string()};
}

// Ends the listing with its tables, saying so when it was cut short at its
// bound, and finishes its file; a listing that cannot be written is a fatal
// stop.
void finish_listing(const ListingRun& run, StandardStreams& io) {
  bool ok = run.listing->finish();
  if (run.listing->cut()) io.print_error(listing_cut_line(run.path, run.listing->bound()));
  if (!ok || (run.stream() != nullptr && !run.stream()->finish())) listing_failed(run);
}

// After a fatal stop the listing holds what was made, the stop's line and
// the tables as they stood. Its own failure is told after the stop's line.
void close_listing_after(std::unique_ptr<ListingRun>& listing, const FatalStop& stop,
                         std::string_view source_name, StandardStreams& io) {
  if (listing == nullptr) return;
  std::unique_ptr<ListingRun> run = std::move(listing);
  try {
    run->listing->fatal_stop(stop);
    finish_listing(*run, io);
    if (run->file != nullptr && !run->file->commit()) listing_failed(*run);
    if (run->held != nullptr && !print_held(*run->held, io)) listing_failed(*run);
  } catch (const FatalStop& failed) {
    io.print_error(fatal_line(source_name, failed));
  } catch (const std::bad_alloc&) {
    // No listing; the stop's own line was printed.
  }
}

// An output that is the source file would replace it when put in place: the
// source would be lost (a slip such as "-o prog.asm prog"); so would the
// text or the listing when both name one file, under any names, and both
// would mix on standard output, under any of its names. That is refused
// before anything is made.
void refuse_source_as_output(const Options& options, const ByteSource& source, FileSystem& files) {
  auto standard_output = [&](const std::string& path) {
    return path == "-" || files.is_standard_output(path);
  };
  if (options.listing.has_value() && standard_output(options.output) &&
      standard_output(*options.listing)) {
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = "standard output",
                    .reason = "is named for both the output and the listing"};
  }
  if (options.listing.has_value() && options.output != "-" && *options.listing != "-" &&
      files.same_output_file(options.output, *options.listing)) {
    const std::string& listing = *options.listing;
    throw FatalStop{.kind = FatalKind::write_error,
                    .path = listing,
                    .reason = listing == options.output
                                  ? std::string("is named for both the output and the listing")
                                  : "is the same file as the output '" + options.output +
                                        "'; give the listing a file of its own"};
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

// What a run made, ready for its verdict.
struct Made {
  std::unique_ptr<ReplacementFile> file;  // the text's, unless it goes to standard output
  std::string file_error;                 // why there is none, when it should be there
  // For standard output, the file that holds the text until the verdict;
  // null where the system has no room for one, and the text is held in
  // memory.
  std::unique_ptr<HeldFile> held;
  std::unique_ptr<CommandLineOutput> output;
  std::unique_ptr<ListingRun> listing;
  std::unique_ptr<PassOutputs<PassOutput, PassOutput>> both;
  std::unique_ptr<MacroState> state;

  // Where the text goes while it is made.
  ReplacementFile* stream() const { return held != nullptr ? held.get() : file.get(); }
};

// An output to put in place, and the name it goes by in messages.
struct PlacedOutput {
  std::string path;
  ReplacementFile* file;
};

// The outputs put in place so far, so that a failure after them takes them
// back.
class Placed {
 public:
  void add(const PlacedOutput& output) { placed_.push_back(output); }

  // Puts each back, the last first; returns what names those that stay in
  // place, and why, as stops to tell: "macro_30: PATH: left in place after
  // that failure (REASON)".
  std::vector<FatalStop> take_back() {
    std::vector<FatalStop> staying;
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
      if (it->file->undo()) continue;
      staying.push_back(
          FatalStop{.kind = FatalKind::write_error,
                    .path = it->path,
                    .reason = "left in place after that failure (" + it->file->error_text() + ")"});
    }
    placed_.clear();
    return staying;
  }

 private:
  std::vector<PlacedOutput> placed_;
};

// The files to put in place, in the order they go: those renamed over their
// final names first, as they can be taken back, then those written in place.
std::vector<PlacedOutput> files_in_order(const ListingRun* listing, const Made& made,
                                         const Options& options, bool text_wanted) {
  std::vector<PlacedOutput> files;
  if (listing != nullptr && listing->file != nullptr) {
    files.push_back({listing->path, listing->file.get()});
  }
  if (text_wanted && made.file != nullptr) files.push_back({options.output, made.file.get()});
  std::stable_partition(files.begin(), files.end(),
                        [](const PlacedOutput& o) { return !o.file->writes_in_place(); });
  return files;
}

// The verdict. Every output is made in full before any is put in place:
// the listing's rows and tables, the text (only without diagnostics), each
// in its temporary file, written to its end and closed. Then what can be
// taken back is put in place (renamed over its final name), then what
// cannot (a file written in place, a FIFO, a terminal), and standard output
// last. A failure on the way takes back what was put in place before it, as
// far as the system allows, and the lines that follow its own name what
// stays. A source with diagnostics, or with a warning counted as an error,
// gets no text.
int write_outputs(Made& made, const Options& options, StandardStreams& io) {
  bool text_wanted = made.state->error_flag == 0 && !made.output->failed();
  bool to_standard_output = options.output == "-";
  // Out of the run's hands: a listing that fails here is not ended again.
  std::unique_ptr<ListingRun> listing = std::move(made.listing);
  if (listing != nullptr) finish_listing(*listing, io);
  auto text_failed = [&]() {
    return FatalStop{
        .kind = FatalKind::write_error,
        .path = to_standard_output ? std::string("-") : options.output,
        .reason = made.stream() != nullptr ? made.stream()->error_text() : made.file_error};
  };
  if (text_wanted && (!to_standard_output || made.held != nullptr) &&
      (made.stream() == nullptr || !made.output->file_buffer.flush_stream() ||
       !made.stream()->finish())) {
    throw text_failed();
  }

  Placed placed;
  auto take_back = [&]() {
    for (const FatalStop& staying : placed.take_back()) {
      io.print_error(made.output->fatal_text(staying));
    }
  };
  auto failed = [&](const FatalStop& stop) {
    io.print_error(made.output->fatal_text(stop));
    take_back();
    return kStatusFatal;
  };
  for (const PlacedOutput& o : files_in_order(listing.get(), made, options, text_wanted)) {
    if (!o.file->commit()) {
      return failed(FatalStop{
          .kind = FatalKind::write_error, .path = o.path, .reason = o.file->error_text()});
    }
    placed.add(o);
  }

  bool text_out = text_wanted && to_standard_output;
  if (text_out) {
    if (made.held == nullptr) {
      io.write_crlf(made.output->file_buffer.blocks());
    } else {
      io.send(*made.held);
    }
  }
  if (listing != nullptr && listing->held != nullptr && !print_held(*listing->held, io)) {
    return failed(FatalStop{.kind = FatalKind::write_error,
                            .path = listing->path,
                            .reason = listing->held->error_text()});
  }
  bool used_standard_output = text_out || (listing != nullptr && listing->file == nullptr);
  // A failed standard output is reported by the streams when they finish,
  // after the lines that name what stays.
  if (used_standard_output && !io.flush_output()) {
    take_back();
    return kStatusFatal;
  }
  return text_wanted ? kStatusWritten : kStatusDiagnostics;
}

// A stop met where the messages' output cannot tell it (before the pass,
// or out of memory): its line, or in a document format a document of it.
std::string stop_before_pass(const Options& options, std::string_view name, const FatalStop& stop) {
  std::string line = fatal_line(name, stop);
  if (options.format == MessageFormat::text) return line;
  MessageDocument document;
  Message message = program_message(line);
  document.add(name, {&message, 1}, options.tab_stop);
  return document.write(options.format, options.column_unit, false);
}

// After a fatal stop: no text is written, and the errors not shown are told
// before the stop's own line.
void drop_text_after_stop(Made& made) {
  if (made.output == nullptr) return;
  made.output->file_buffer.discard();
  made.output->note_errors_left_out();
}

int run(const Options& options, StandardStreams& io, FileSystem& files, Limits limits,
        const RunEnvironment& environment, std::uint64_t listing_bound) {
  // The output text is a CRLF file: a line end takes two bytes of the bound.
  // Before what counts in it, which goes first.
  OutputBudget budget(limits.max_output_bytes, 2);
  // Outside the try, so that after a fatal stop the messages can still show
  // the lines they point at and the listing can be ended with the tables as
  // they stood. Declared in the order they are made, so they go in the
  // reverse one.
  Made made;
  std::string name = source_name_before_opening(options);
  try {
    OpenedSource source = open_source(options, files);
    name = source.name;
    refuse_source_as_output(options, *source.bytes, files);
    made.listing = open_listing(options, name, io, files, listing_bound);
    // The text streams into its file as it is made, with its CRLF line
    // ends; for standard output into a file that holds it until the verdict.
    if (options.output == "-") {
      made.held = files.create_held();
    } else {
      made.file = files.create_replacement(options.output);
      if (made.file == nullptr) made.file_error = files.error_text();
    }
    // Held in memory (no room for a held file), the text waits for write_crlf.
    LineEnd end = made.stream() != nullptr ? LineEnd::crlf : LineEnd::lf;
    made.output = std::make_unique<CommandLineOutput>(
        io, name, message_options(options, io, environment), made.stream(), end, &budget);
    // Only with -l does each event go through a fan-out to both.
    if (made.listing != nullptr) {
      made.both = std::make_unique<PassOutputs<PassOutput, PassOutput>>(
          &made.output->output(), &made.listing->listing->output());
    }
    PassOutput& out =
        made.both != nullptr ? static_cast<PassOutput&>(*made.both) : made.output->output();
    made.state =
        std::make_unique<MacroState>(out, PassOptions{.limits = limits, .budget = &budget});
    try {
      macro_process(*made.state, *source.bytes);
    } catch (FatalStop& stop) {
      // A read error: the source's own reason.
      if (stop.kind == FatalKind::open_error && stop.reason.empty()) {
        stop.path = name;
        stop.reason = source.bytes->error_text();
      }
      throw;
    }
    source.bytes.reset();
    made.output->note_errors_left_out();
    made.output->note_unknown_warnings(options.unknown_warnings);
    int status = write_outputs(made, options, io);
    made.output->write_document(status != kStatusFatal);
    return status;
  } catch (const FatalStop& stop) {
    drop_text_after_stop(made);
    // A document, once begun, takes the stop too: there is one document.
    bool located =
        made.output != nullptr && (made.state != nullptr || options.format != MessageFormat::text);
    io.print_error(located ? made.output->fatal_text(stop) : stop_before_pass(options, name, stop));
    close_listing_after(made.listing, stop, name, io);
  } catch (const std::bad_alloc&) {
    FatalStop stop{FatalKind::memory};
    drop_text_after_stop(made);
    bool in_document = made.output != nullptr && options.format != MessageFormat::text;
    io.print_error(in_document ? made.output->fatal_text(stop)
                               : stop_before_pass(options, name, stop));
    close_listing_after(made.listing, stop, name, io);
  }
  if (made.output != nullptr) made.output->write_document(false);
  return kStatusFatal;
}

}  // namespace

int run_command_line(std::span<const std::string_view> args, StandardStreams& io, FileSystem& files,
                     Limits limits, RunEnvironment environment, std::uint64_t listing_bound) {
  ParsedCommandLine parsed = parse_command_line(args);
  if (!parsed.ok()) {
    io.print_error(parsed.error);
    return kStatusFatal;
  }
  if (parsed.options.action != Options::Action::run) return show(io, parsed.options);
  return run(parsed.options, io, files, limits, environment, listing_bound);
}

}  // namespace m30
