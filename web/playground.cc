#include "playground.h"

#include <cctype>
#include <memory>
#include <new>
#include <utility>

#include "command_line_output.h"
#include "diagnostic_text.h"
#include "fatal.h"
#include "kept_text.h"
#include "line_shapes.h"
#include "listing.h"
#include "macro_30.h"
#include "memory_source.h"
#include "pass_output_pair.h"
#include "standard_streams.h"

namespace m30::web {

namespace {

// The number at the end of an error's line ("... [12]"), or 0.
int number_at_end(std::string_view line) {
  std::size_t open = line.rfind(" [");
  if (!line.ends_with(']') || open == std::string_view::npos) return 0;
  std::string_view digits = line.substr(open + 2, line.size() - open - 3);
  if (digits.empty() || digits.size() > 2) return 0;
  int number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    number = number * 10 + (c - '0');
  }
  return number >= kFirstExplained && number <= kLastExplained ? number : 0;
}

// The number at the start of rest and the ':' after it, taken off rest; 0
// (and rest left as it was) when rest does not start so.
long number_and_colon(std::string_view* rest) {
  std::size_t digits = 0;
  while (digits < rest->size() && std::isdigit(static_cast<unsigned char>((*rest)[digits]))) {
    ++digits;
  }
  if (digits == 0 || digits >= rest->size() || (*rest)[digits] != ':') return 0;
  long n = 0;
  for (std::size_t i = 0; i < digits; ++i) n = n * 10 + ((*rest)[i] - '0');
  rest->remove_prefix(digits + 1);
  return n;
}

// Reads a line of standard error the way an editor's compile mode does:
// "NAME:LINE:COLUMN: KIND: TEXT", "NAME:LINE: KIND: TEXT", or "NAME: KIND:
// TEXT" without a line; an error's TEXT ends in its number, " [N]".
Message read_message(std::string_view line, std::string_view name, bool fatal) {
  Message m{.kind = fatal ? MessageKind::fatal : MessageKind::error, .text = std::string(line)};
  std::string_view rest = line;
  if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == ':') {
    rest.remove_prefix(name.size() + 1);
    m.line_no = number_and_colon(&rest);
    if (m.line_no > 0) m.column = number_and_colon(&rest);
  }
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  if (!fatal) {
    if (rest.starts_with("warning:")) m.kind = MessageKind::warning;
    if (rest.starts_with("note:")) m.kind = MessageKind::note;
  }
  if (m.kind == MessageKind::error || m.kind == MessageKind::fatal) m.number = number_at_end(line);
  return m;
}

// Standard error as lines kept in memory; standard output is not used by the
// pass's side of the command-line mode.
class CollectedStreams final : public StandardStreams {
 public:
  CollectedStreams(PlaygroundRun& run, std::string_view name) : run_(run), name_(name) {}

  void print(std::string_view) override {}
  void print_error(std::string_view text) override { add(text, false); }
  void write_crlf(std::span<const std::string_view>) override {}
  bool finish(std::string_view) override { return true; }

  // Adds the lines of text, each ending in '\n'. With fatal, they are a
  // fatal stop's: its line, then its notes, kept past the bound.
  void add(std::string_view text, bool fatal) {
    bool first = true;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (fatal || run_.messages.size() < kMessagesKept) {
        run_.messages.push_back(read_message(line, name_, fatal && first));
      } else {
        ++run_.messages_left_out;
      }
      first = false;
    }
  }

 private:
  PlaygroundRun& run_;
  std::string name_;
};

// The listing's bytes, kept for its pane.
class KeptSink final : public ListingSink {
 public:
  explicit KeptSink(KeptText& kept) : kept_(kept) {}
  bool write(std::string_view bytes) override {
    kept_.append(bytes);
    return true;
  }

 private:
  KeptText& kept_;
};

// The lines of the text as they are made: all of them counted, and the
// source line of each one that the pane shows kept. Only the untraced events
// make lines, so this asks for no traced ones.
class LineOrigins final : public PassOutput {
 public:
  explicit LineOrigins(PlaygroundRun& run) : run_(run) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    add(at.line.physical_line, instruction_line_size(mnemonic, operand));
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view) override {
    add(at.line.physical_line, label_line_size(placed));
  }
  void diagnostic(const Diagnostic&) override {}
  void end_of_source(const SourceEnd&) override {}

 private:
  void add(long line, std::size_t size) {
    ++run_.text_lines;
    text_end_ += size;
    if (text_end_ <= kTextShown) run_.origins.push_back(line);
  }

  PlaygroundRun& run_;
  std::uint64_t text_end_ = kTextStart.size();  // where the text made so far ends
};

// After a fatal stop the listing holds what was made, the stop's line and
// the tables as they stood; without memory for that, what it holds so far.
void end_listing(Listing* listing, const FatalStop& stop) {
  if (listing == nullptr) return;
  try {
    listing->fatal_stop(stop);
    listing->finish();
  } catch (const std::bad_alloc&) {
  }
}

// A run that writes no text has no lines to count or to place.
void forget_text_lines(PlaygroundRun& run) {
  run.text_lines = 0;
  run.origins = {};
}

// The run ended by the stop: its lines among the messages, its first as the
// run's fatal line, the listing ended after it. tables: the pass's, as the
// stop left them, or null.
void stop_run(PlaygroundRun& run, CollectedStreams& streams, Listing* listing,
              std::string_view name, const FatalStop& stop, const Tables* tables) {
  run.status = 2;
  forget_text_lines(run);
  std::string lines = fatal_line(name, stop, tables);
  end_listing(listing, stop);
  streams.add(lines, true);
  run.fatal = lines.substr(0, lines.find('\n'));
}

}  // namespace

PlaygroundRun run_playground(std::string_view source, const PlaygroundOptions& options) {
  PlaygroundRun run;
  CollectedStreams streams(run, options.name);
  KeptText listing_text(kListingHead, kListingTail);
  KeptSink sink(listing_text);
  // Declared before the pass, so that the listing can still read the tables
  // after a fatal stop.
  std::unique_ptr<Listing> listing;
  std::unique_ptr<MacroState> state;
  try {
    MemorySource input(source);
    // The page shows the messages itself: no caret, no colour.
    WarningOptions warnings{.enabled = options.warnings ? WarningSet::all() : WarningSet::none()};
    auto output = std::make_unique<CommandLineOutput>(
        streams, options.name, MessageOptions{.warnings = warnings}, nullptr);
    listing = std::make_unique<Listing>(sink, options.name, warnings);
    PassOutputPair both(*output, *listing);
    LineOrigins origins(run);
    PassOutputPair all(both, origins);
    state = std::make_unique<MacroState>(all);
    macro_process(*state, input);
    listing->finish();
    if (state->error_flag != 0) {
      run.status = 1;
      forget_text_lines(run);
    } else {
      run.text = std::move(output->file_buffer);
    }
  } catch (const FatalStop& stop) {
    stop_run(run, streams, listing.get(), options.name, stop,
             state != nullptr ? &state->tables : nullptr);
  } catch (const std::bad_alloc&) {
    stop_run(run, streams, listing.get(), options.name, FatalStop{FatalKind::memory}, nullptr);
  }
  run.listing = listing_text.text();
  run.listing_cut = listing_text.cut();
  return run;
}

}  // namespace m30::web
