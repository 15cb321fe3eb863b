#include "playground.h"

#include <cctype>
#include <memory>
#include <new>
#include <utility>

#include "command_line_output.h"
#include "diagnostic_text.h"
#include "explanations.h"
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

// The decimal number at the start of text and the ':' after it: its digits,
// or 0 when text does not start so.
std::size_t number_before_colon(std::string_view text, long* number) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0 || digits >= text.size() || text[digits] != ':') return 0;
  *number = 0;
  for (std::size_t i = 0; i < digits; ++i) *number = *number * 10 + (text[i] - '0');
  return digits;
}

// Standard error as lines kept in memory; standard output is not used by the
// pass's side of the command-line mode.
class CollectedStreams final : public StandardStreams {
 public:
  CollectedStreams(PlaygroundRun& run, std::string_view name) : run_(run), name_(name) {}

  void print(std::string_view) override {}
  void print_error(std::string_view text) override { add(text, false); }
  void write_crlf(std::span<const std::string_view>) override {}
  void send(ByteSource&) override {}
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

// The lines of the text as they are made: all of them counted, and where
// each one that the pane shows came from kept: its source line, and for a
// line of an expansion the calls it came through. Also where each
// diagnostic was raised, in the editor's count.
class LineOrigins final : public PassOutput {
 public:
  LineOrigins(PlaygroundRun& run, EditorCount count) : PassOutput(true), run_(run), count_(count) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    add(at, instruction_line_size(mnemonic, operand));
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view) override {
    add(at, label_line_size(placed));
  }
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd&) override {}

  void source_line(const Origin& at, std::string_view text) override {
    // A piece of a line cut by the read starts where the one before ended.
    line_start_ = at.line.first_column == 0 ? 0 : line_start_ + editor_length(line_, count_);
    line_ = text;
  }
  void expansion_begin(const Origin&, const CallFrame& frame) override {
    // Past the bound no call is kept, and the lines of those made after it
    // have no chain.
    std::int32_t made = -1;
    if (text_end_ <= kTextShown && run_.chain_frames.size() < kChainFrames) {
      run_.chain_frames.push_back(
          {.parent = top(), .macro = frame.macro->index, .call_node = frame.call_node});
      made = static_cast<std::int32_t>(run_.chain_frames.size() - 1);
    }
    frames_.push_back(made);
  }
  void expansion_end(const Origin&, const CallFrame&) override { frames_.pop_back(); }

 private:
  std::int32_t top() const { return frames_.empty() ? -1 : frames_.back(); }

  void add(const Origin& at, std::size_t size) {
    ++run_.text_lines;
    text_end_ += size;
    if (text_end_ > kTextShown) return;
    run_.origins.push_back(at.line.physical_line);
    run_.line_frames.push_back(at.replayed() ? top() : -1);
    run_.line_nodes.push_back(at.node);
  }

  PlaygroundRun& run_;
  EditorCount count_;
  std::uint64_t text_end_ = kTextStart.size();  // where the text made so far ends
  std::string_view line_;                       // the source line being handled
  long line_start_ = 0;  // where line_ starts in its line of the file, as the editor counts
  std::vector<std::int32_t> frames_;  // the calls in progress
};

void LineOrigins::diagnostic(const Diagnostic& d) {
  ++run_.errors;
  if (run_.places.size() >= kMessagesKept) return;
  DiagnosticPlace place{.line_no = d.at.line.physical_line};
  Columns token = d.at.token;
  if (d.at.replayed()) {
    token = call_at(d.at, 0).call_token;
    place.body_line = place_of(*tables(), node_at(*tables(), d.at.node)).physical_line;
  }
  // The token lies in the line being handled, which starts at first_column
  // of its line of the file.
  long begin = token.begin - d.at.line.first_column;
  long size = token.end - token.begin;
  auto length = static_cast<long>(line_.size());
  if (size > 0 && begin >= 0 && begin + size <= length) {
    auto at = static_cast<std::size_t>(begin);
    place.from = line_start_ + editor_length(line_.substr(0, at), count_);
    place.to = place.from + editor_length(line_.substr(at, static_cast<std::size_t>(size)), count_);
  }
  run_.places.push_back(place);
}

// What the chains of the text's lines name: the macros and the nodes.
void keep_chain_names(PlaygroundRun& run, const Tables& t) {
  run.macro_first_nodes.assign(1, kNoNode);
  run.macro_names.add("");
  for (long i = 1; i <= t.mnt_index; ++i) {
    const MNT& macro = t.mnt_entry[static_cast<std::size_t>(i)];
    run.macro_names.add(macro_name(t, macro));
    run.macro_first_nodes.push_back(macro.pointer_to_mdt);
  }
  run.node_lines.resize(t.nodes.size());
  for (NodeIndex i = 1; i < t.nodes.size(); ++i) {
    run.node_lines[i] = static_cast<std::uint32_t>(place_of(t, node_at(t, i)).physical_line);
  }
}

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
  run.line_frames = {};
  run.line_nodes = {};
  run.chain_frames = {};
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

Message read_message(std::string_view line, std::string_view name, bool fatal) {
  Message m{.kind = fatal ? MessageKind::fatal : MessageKind::error, .text = std::string(line)};
  std::string_view rest = line;
  if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == ':') {
    rest.remove_prefix(name.size() + 1);
    if (std::size_t digits = number_before_colon(rest, &m.line_no); digits != 0) {
      rest.remove_prefix(digits + 1);
      if (std::size_t column = number_before_colon(rest, &m.column); column != 0) {
        rest.remove_prefix(column + 1);
      }
    }
  }
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  if (!fatal) {
    if (rest.starts_with("warning:")) m.kind = MessageKind::warning;
    if (rest.starts_with("note:")) m.kind = MessageKind::note;
  }
  if (m.kind == MessageKind::error || m.kind == MessageKind::fatal) m.number = number_at_end(line);
  return m;
}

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
    LineOrigins origins(run, options.count);
    PassOutputPair all(both, origins);
    state = std::make_unique<MacroState>(all);
    macro_process(*state, input);
    listing->finish();
    if (state->error_flag != 0) {
      run.status = 1;
      forget_text_lines(run);
    } else {
      run.text = std::move(output->file_buffer);
      keep_chain_names(run, state->tables);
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
