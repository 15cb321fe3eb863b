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
#include "origin_place.h"
#include "pass_outputs.h"
#include "standard_streams.h"

namespace m30::web {

namespace {

// An error's or a stop's number, from its tag ("12"), or 0.
int number_of_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 2) return 0;
  int number = 0;
  for (char c : tag) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    number = number * 10 + (c - '0');
  }
  return number >= kFirstExplained && number <= kLastExplained ? number : 0;
}

// The page's record of a message, from the message itself and the line it
// prints as; fatal: it is a fatal stop's own line.
Message page_message(const m30::Message& m, std::string_view printed, bool fatal) {
  MessageKind kind = fatal ? MessageKind::fatal : MessageKind::error;
  if (!fatal && m.severity == Severity::warning) kind = MessageKind::warning;
  if (!fatal && m.severity == Severity::note) kind = MessageKind::note;
  if (printed.ends_with('\n')) printed.remove_suffix(1);
  bool numbered = kind == MessageKind::error || kind == MessageKind::fatal;
  return {.kind = kind,
          .text = std::string(printed),
          .line_no = m.place.line > 0 ? m.place.line : 0,
          .column = printed_column(m),
          .number = numbered ? number_of_tag(m.tag) : 0};
}

// The messages, handed over as values as the command-line mode prints them;
// standard output and error themselves are not used.
class CollectedStreams final : public StandardStreams, public MessageObserver {
 public:
  explicit CollectedStreams(PlaygroundRun& run) : run_(run) {}

  void print(std::string_view) override {}
  void print_error(std::string_view) override {}
  void write_crlf(std::span<const std::string_view>) override {}
  void send(ByteSource&) override {}
  bool finish(std::string_view) override { return true; }

  void message(const m30::Message& m, std::string_view printed) override {
    if (run_.messages.size() < kMessagesKept) {
      run_.messages.push_back(page_message(m, printed, false));
    } else {
      ++run_.messages_left_out;
    }
  }

  // The lines of a fatal stop: its line, then its notes, kept past the
  // bound.
  void fatal(const std::vector<m30::Message>& messages, std::string_view file) {
    bool first = true;
    for (const m30::Message& m : messages) {
      run_.messages.push_back(page_message(m, render(file, m), first));
      first = false;
    }
  }
  // A stop that names no line of the source: its line alone.
  void fatal(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    run_.messages.push_back({.kind = MessageKind::fatal, .text = std::string(line)});
  }

 private:
  PlaygroundRun& run_;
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
  void label_line(const Origin& at, std::string_view placed, std::string_view, long) override {
    add(at, label_line_size(placed));
  }
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd&) override {}

  void source_line(const Origin& at, std::string_view text, bool) override {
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
  // The page's editor shows the source as written: a replayed line at the
  // outermost call, its body line beside.
  DiagnosticPlace place{.line_no = d.at.line.physical_line};
  OriginPlace where = origin_place(*tables(), d.at, Placement::outermost_call);
  Columns token = where.place.token;
  if (d.at.replayed()) place.body_line = where.body.line;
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
  for (const MNT& macro : macros(t)) {
    run.macro_names.add(macro_name(t, macro));
    run.macro_first_nodes.push_back(macro.pointer_to_mdt);
  }
  run.node_lines.resize(node_count(t) + std::size_t{1});
  for (NodeIndex i = 1; i <= node_count(t); ++i) {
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
  std::vector<m30::Message> messages = fatal_messages(stop, tables);
  if (messages.empty()) {
    streams.fatal(lines);
  } else {
    streams.fatal(messages, name);
  }
  run.fatal = lines.substr(0, lines.find('\n'));
}

}  // namespace

PlaygroundRun run_playground(std::string_view source, const PlaygroundOptions& options) {
  PlaygroundRun run;
  CollectedStreams streams(run);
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
        streams, options.name, MessageOptions{.warnings = warnings, .observer = &streams}, nullptr);
    listing = std::make_unique<Listing>(sink, options.name, warnings);
    LineOrigins origins(run, options.count);
    PassOutputs<PassOutput, PassOutput, LineOrigins> all(&output->output(), &listing->output(),
                                                         &origins);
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
