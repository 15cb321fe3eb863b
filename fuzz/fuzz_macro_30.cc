// The fuzz target: the input bytes are the source of a pass of the core, run
// on an in-memory source and output under small expansion bounds, once with
// the fast paths (plain bodies at once, the macro name filter and cache, the
// label filter), once without them, once with a listing beside the output,
// and once as the command-line mode runs it: its output, counting
// what it prints against the bound and showing only a few errors, beside a
// listing under a small bound of its own.
//
// A fatal stop and running out of memory are the program's own outcomes;
// anything else (a crash, a sanitizer report, a leak, a hang, the two runs
// differing) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "command_line_output.h"
#include "fatal.h"
#include "listing.h"
#include "macro_30.h"
#include "memory_output.h"
#include "memory_source.h"
#include "pass_outputs.h"

namespace {

// Read sizes the source hands out, so that lines, CR, NUL and Ctrl-Z bytes
// fall across the source reader's block boundaries; 0 means one read.
constexpr std::size_t kChunks[16] = {0, 1, 2, 3, 4, 5, 7, 8, 13, 64, 77, 78, 79, 80, 81, 160};

constexpr m30::Limits kLimits{.max_output_bytes = std::uint64_t{1} << 20,
                              .max_nodes_taken = std::uint64_t{1} << 16};
constexpr long kMaxErrors = 3;
constexpr std::uint64_t kListingBound = std::uint64_t{1} << 14;
// What may come past the listing's bound: the note of its cut, a stop's
// line and the count, which close it whatever the bound (a stop's line names
// a macro of at most a line's length).
constexpr std::size_t kClosingLines = 1024;

}  // namespace

namespace {

// What one pass made of the source, as far as the fast path may change it.
struct Outcome {
  std::string text;
  std::vector<int> diagnostics;
  int stop = -1;  // the FatalKind, or -1
  bool out_of_memory = false;
};

// Takes the listing's bytes and stops the run on one that a listing must not
// hold: a tab, a carriage return, any other control byte but the line feed.
class PrintableSink : public m30::ListingSink {
 public:
  bool write(std::string_view bytes) override {
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      if (byte != '\n' && (byte < 0x20 || byte == 0x7f)) {
        std::fprintf(stderr, "the listing holds the byte 0x%02x\n", byte);
        std::abort();
      }
    }
    size += bytes.size();
    return true;
  }

  std::size_t size = 0;
};

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Standard error in memory; standard output is not used by the pass's side.
class ErrorLines : public m30::StandardStreams {
 public:
  void print(std::string_view) override {}
  void print_error(std::string_view text) override { err.append(text); }
  void write_crlf(std::span<const std::string_view>) override {}
  void send(m30::ByteSource&) override {}
  bool finish(std::string_view) override { return true; }

  std::string err;
};

// with_listing: the pass hands everything to a listing too, as with -l.
Outcome run_pass(std::string_view bytes, std::size_t chunk, bool error_at_end, bool fast_path,
                 bool with_listing = false) {
  m30::MemoryOutput output;
  PrintableSink sink;
  m30::Listing listing(sink, "f.asm", m30::WarningOptions{});
  m30::PassOutputs<m30::PassOutput, m30::PassOutput> both(&output, &listing.output());
  m30::PassOptions options{.limits = kLimits,
                           .plain_bodies_at_once = fast_path,
                           .first_token_fast = fast_path,
                           .label_filter = fast_path};
  m30::MacroState state(with_listing ? static_cast<m30::PassOutput&>(both) : output, options);
  m30::MemorySource source(bytes, chunk == 0 ? bytes.size() + 1 : chunk, error_at_end);
  Outcome outcome;
  try {
    m30::macro_process(state, source);
  } catch (const m30::FatalStop& stop) {
    outcome.stop = static_cast<int>(stop.kind);
    if (with_listing) listing.fatal_stop(stop);
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  }
  if (with_listing && !outcome.out_of_memory) listing.finish();
  outcome.text = std::move(output.text);
  outcome.diagnostics = std::move(output.diagnostics);
  return outcome;
}

}  // namespace

// The command-line mode's run: the outcome of the pass, and whether its
// streams kept within their bounds.
Outcome run_command_line_mode(std::string_view bytes, std::size_t chunk, bool error_at_end) {
  ErrorLines io;
  m30::OutputBudget budget(kLimits.max_output_bytes, 2);
  m30::MessageOptions messages{.style = {.caret = true}, .max_errors = kMaxErrors};
  m30::CommandLineOutput output(io, "f.asm", messages, nullptr, m30::LineEnd::lf, &budget);
  PrintableSink sink;
  m30::Listing listing(sink, "f.asm", m30::WarningOptions{}, kListingBound);
  m30::PassOutputs<m30::PassOutput, m30::PassOutput> both(&output.output(), &listing.output());
  m30::MacroState state(both, m30::PassOptions{.limits = kLimits, .budget = &budget});
  m30::MemorySource source(bytes, chunk == 0 ? bytes.size() + 1 : chunk, error_at_end);
  Outcome outcome;
  try {
    m30::macro_process(state, source);
  } catch (const m30::FatalStop& stop) {
    outcome.stop = static_cast<int>(stop.kind);
    output.file_buffer.discard();
    listing.fatal_stop(stop);
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
    return outcome;
  }
  std::size_t counted_on_standard_error = io.err.size();
  output.note_errors_left_out();
  listing.finish();
  // Past the bound only with the stop, which the count that passed it
  // threw; everything on standard error counted, but the one line about
  // the errors not shown.
  if (outcome.stop < 0 && budget.counted() > kLimits.max_output_bytes) {
    fault("the count passed the bound without a stop");
  }
  // The errors shown: the lines that start with the file's name and say
  // "error" (the lines under them show the source, which may say anything).
  // A warning, with the lines and notes under it up to the next message of
  // its own, counts against no bound but its own.
  std::size_t shown = 0;
  std::size_t warnings = 0;
  std::size_t warning_bytes = 0;
  bool in_warning = false;
  for (std::size_t at = 0; at < io.err.size();) {
    std::size_t end = io.err.find('\n', at);
    if (end == std::string::npos) end = io.err.size();
    std::string_view line(io.err.data() + at, end - at);
    if (line.starts_with("f.asm:") && line.find(": error: ") != std::string_view::npos) {
      ++shown;
      in_warning = false;
    } else if (line.starts_with("f.asm:") && line.find(": warning: ") != std::string_view::npos) {
      ++warnings;
      in_warning = true;
    }
    if (in_warning && end < counted_on_standard_error) warning_bytes += line.size() + 1;
    at = end + 1;
  }
  if (counted_on_standard_error > budget.counted() + warning_bytes) {
    fault("standard error holds more than was counted");
  }
  if (warnings > static_cast<std::size_t>(m30::kMostWarningsShown)) {
    fault("more warnings shown than their bound");
  }
  // At most kMaxErrors of them (the line of a fatal stop is the driver's).
  if (shown > static_cast<std::size_t>(kMaxErrors)) fault("more errors shown than --max-errors");
  // The line about the rest comes last, after the warnings at the end.
  bool noted = io.err.ends_with(" not shown (--max-errors=3)\n");
  if ((output.errors() > kMaxErrors) != noted) {
    fault("the line of the errors not shown is missing or wrong");
  }
  if (sink.size > kListingBound + kClosingLines) {
    fault("the listing passed its bound");
  }
  if (!output.file_buffer.discarded()) outcome.text = output.file_buffer.str();
  outcome.diagnostics.assign(static_cast<std::size_t>(output.errors()), 0);
  return outcome;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The first byte, which stays part of the source, picks the read size and,
  // with its top bit, a read error once the source is used up.
  unsigned first = size > 0 ? data[0] : 0;
  std::size_t chunk = kChunks[first & 0x0F];
  bool error_at_end = (first & 0x80) != 0;

  // The fast paths (bodies of plain lines replayed in one go, the macro name
  // filter and cache, the label filter) must give what the replay of one
  // node after the other, with every name looked up in the plain index,
  // gives.
  Outcome fast = run_pass(bytes, chunk, error_at_end, true);
  Outcome slow = run_pass(bytes, chunk, error_at_end, false);
  if (fast.out_of_memory || slow.out_of_memory) return 0;
  if (fast.text != slow.text || fast.diagnostics != slow.diagnostics || fast.stop != slow.stop) {
    std::fprintf(stderr, "the fast paths differ from the node-by-node replay\n");
    std::abort();
  }
  // A listing beside the output changes nothing the pass makes.
  Outcome listed = run_pass(bytes, chunk, error_at_end, true, true);
  if (listed.out_of_memory) return 0;
  if (listed.text != fast.text || listed.diagnostics != fast.diagnostics ||
      listed.stop != fast.stop) {
    std::fprintf(stderr, "the pass differs with a listing beside its output\n");
    std::abort();
  }
  // The command-line mode counts more (CRLF line ends, its lines on
  // standard error), so it may stop sooner; a run that ends in neither mode
  // gives the same text and as many diagnostics.
  Outcome command_line = run_command_line_mode(bytes, chunk, error_at_end);
  if (command_line.out_of_memory || command_line.stop >= 0 || fast.stop >= 0) return 0;
  if ((fast.diagnostics.empty() && command_line.text != fast.text) ||
      command_line.diagnostics.size() != fast.diagnostics.size()) {
    std::fprintf(stderr, "the command-line mode's pass differs\n");
    std::abort();
  }
  return 0;
}
