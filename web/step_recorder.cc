#include "step_recorder.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "arena.h"
#include "diagnostic_text.h"
#include "fatal.h"
#include "line_shapes.h"
#include "macro_30.h"
#include "memory_source.h"
#include "node_text.h"
#include "pass_outputs.h"
#include "stack_30.h"
#include "step_sentences.h"
#include "tables.h"
#include "warning_finder.h"

namespace m30::web {

namespace {

// Thrown by the recorder when the next step would pass the limits: the pass
// ends there.
struct RecordingFull {};

struct NoNote {};

bool is_node_step(StepKind kind) {
  return kind == StepKind::nested_call || kind == StepKind::instruction_node ||
         kind == StepKind::label_node || kind == StepKind::mend_node;
}

// A message without its location and kind: what follows "error: ", or
// "macro_30: " for a stop of the program's own.
std::string_view reason_of(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t at = line.find("error: ");
  if (at != std::string_view::npos) {
    // The sentence says what happened; the stop's number stays in the message.
    line.remove_prefix(at + 7);
    std::size_t tag = line.rfind(" [");
    if (tag != std::string_view::npos && line.ends_with(']')) line = line.substr(0, tag);
    return line;
  }
  if (line.starts_with("macro_30: ")) return line.substr(10);
  return line;
}

// A name as the tables show it; "(none)" for an empty one.
std::string_view shown_name(std::string_view name) {
  return name.empty() ? std::string_view("(none)") : name;
}

// Hears the pass's events and makes a step of each line handled. A step
// begins at a source line's event, or at the first event of a node replayed
// (each carries the node and its depth, and no two nodes taken one after
// the other have both the same). What a step leaves (the stack, the
// tables' counts) is taken at the event that does its work, since the next
// step's first event may come after its own work (a label node's label is
// in the table before its event); the diagnostics of a step all come before
// that event.
class StepRecorder final : public PassOutput, public WarningSink {
 public:
  StepRecorder(StepRecord& record, std::string_view file, const StepLimits& limits,
               WarningSet warnings)
      : PassOutput(true),
        r_(record),
        file_(file),
        limits_(limits),
        texts_(arena_),
        finder_(warnings, *this),
        outputs_(this, warnings.any() ? &finder_ : nullptr) {
    sentence_.reserve(256);
  }

  // What the pass is to be handed: the recorder, then the warning finder,
  // whose warnings go to the step under way.
  PassOutput& output() { return outputs_; }

  void source_line(const Origin& at, std::string_view, bool) override {
    close_step();
    open_step(StepKind::comment, at);
  }

  // A warning belongs to the step under way when it is told (the finder
  // tells most as their line is handled; one that waits for a later line
  // names its own).
  void warn(const Warning& w) override {
    std::string line = warning_line(file_, w, *tables());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    r_.warnings.add(line);
    text_bytes_ += line.size();
    if (!r_.steps.empty() && (settled_ || !open_)) {
      current().warnings = static_cast<std::uint32_t>(r_.warnings.size());
    }
  }

  void diagnostic(const Diagnostic& d) override {
    enter(d.at);
    std::string line = diagnostic_line(file_, d, *tables());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    r_.diagnostics.add(line);
    text_bytes_ += line.size();
    numbers_.push_back(number_of(d.kind));
    // One raised after the step's work still belongs to it.
    if (settled_) current().diagnostics = static_cast<std::uint32_t>(r_.diagnostics.size());
  }

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    enter(at);
    r_.output.append(mnemonic).append(kOperandSeparator).append(operand).push_back('\n');
    text_bytes_ += instruction_line_size(mnemonic, operand);
    ++output_lines_;
    sentence_.clear();
    if (at.replayed()) {
      current().kind = StepKind::instruction_node;
      say_instruction_node(sentence_, *tables(), macro_of(at), at.node, mnemonic, operand);
      settle(top(), next_node(*tables(), at.node), at.stack->entries());
    } else {
      current().kind = StepKind::plain_line;
      bool first_code =
          pass_ != nullptr && pass_->code_seg && pass_->code_line.line_no == at.line.line_no;
      say_plain_line(sentence_, mnemonic, operand, first_code);
      settle(top(), kNoNode, at.stack->entries());
    }
  }

  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override {
    enter(at);
    const Tables& t = *tables();
    r_.output.append(placed).append(kLabelEnd).push_back('\n');
    text_bytes_ += label_line_size(placed);
    ++output_lines_;
    // A label in the table already takes no entry.
    bool added = entry != 0;
    // A suffixed name that was placed already: the table holds it twice.
    long clash_line = 0;
    if (added && placed != passed) {
      mark_suffixed(entry);
      const LABEL_ENTRY* first = find_label(t, placed);
      if (first != nullptr && first != &label_at(t, entry)) clash_line = first->line_no();
    }
    sentence_.clear();
    if (at.replayed()) {
      current().kind = StepKind::label_node;
      // A label placed with a suffix may have replaced the frame's argument.
      refresh_top(at);
      say_label_node(sentence_, t, macro_of(at), at.node, passed, placed, added ? entry : 0,
                     clash_line);
      settle(top(), next_node(t, at.node), at.stack->entries());
    } else {
      current().kind = StepKind::program_label;
      say_program_label(sentence_, passed, added ? entry : 0);
      settle(top(), kNoNode, at.stack->entries());
    }
  }

  void end_of_source(const SourceEnd&) override { close_step(); }

  void definition_header(const Origin&, const MNT& macro) override {
    current().kind = StepKind::definition_header;
    sentence_.clear();
    say_definition_header(sentence_, *tables(), macro);
    settle(top(), kNoNode, 0);
  }

  void definition_line(const Origin&, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override {
    Step& step = current();
    step.kind = StepKind::definition_line;
    step.node = number;
    if (node_macro_.size() <= number) node_macro_.resize(number + std::size_t{1}, 0);
    node_macro_[number] = macro.index;
    sentence_.clear();
    say_definition_line(sentence_, *tables(), macro, node, number);
    settle(top(), kNoNode, 0);
  }

  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    enter(at);
    const Tables& t = *tables();
    std::int32_t made = add_frame(*at.stack, frame, top());
    frames_.push_back(made);
    CallWords words{.callee = frame.macro,
                    .arguments = at.stack->arguments(frame),
                    .parameters = frame.macro->no_of_parameters};
    if (at.replayed()) {
      current().kind = StepKind::nested_call;
      words.caller = &macro_of(at);
      words.node = at.node;
      words.resume = next_node(t, at.node);
      words.recorded_as_call = node_at(t, at.node).kind == NodeKind::call;
    } else {
      current().kind = StepKind::source_call;
    }
    sentence_.clear();
    say_call(sentence_, t, words);
    settle(made, frame.ip, at.stack->entries());
  }

  void expansion_end(const Origin& at, const CallFrame& frame) override {
    enter(at);
    const Tables& t = *tables();
    current().kind = StepKind::mend_node;
    frames_.pop_back();
    const MNT* caller = nullptr;
    NodeIndex resume = kNoNode;
    if (at.depth >= 2) {
      const CallFrame& below = call_at(at, at.depth - 2);
      caller = below.macro;
      resume = below.ip;
    }
    sentence_.clear();
    say_mend_node(sentence_, t, *frame.macro, at.node, caller, resume, at.line.physical_line);
    settle(top(), resume, at.stack->entries() - frame.entries);
  }

  // A fatal stop ended the pass: the step it stopped is the stop, or one is
  // added for it when that step was done (or none was begun, as for a node
  // whose taking passed a bound).
  void stop(const FatalStop& stop, std::string_view line, const ParameterStack& stack) {
    if (!open_ || settled_) {
      close_step();
      Step step;
      step.line_no = stop.at.line.physical_line;
      step.depth = static_cast<std::uint8_t>(stack.depth());
      r_.steps.push_back(step);
      open_ = true;
      settled_ = false;
      numbers_.clear();
    }
    current().kind = StepKind::stop;
    sentence_.clear();
    say_stop(sentence_, reason_of(line));
    settle(top(), stack.stack_empty() ? kNoNode : stack.top().ip, stack.entries());
    close_step();
  }

  void finish() { close_step(); }

  // The state of the pass being recorded, for what its events do not tell
  // (which line began the code).
  void watch(const PassState& pass) { pass_ = &pass; }

  // The rows of the tables up to the counts of the last step, and the
  // arguments' texts.
  void make_rows() {
    for (std::size_t id = 1; id < texts_.size(); ++id) {
      r_.argument_texts.add(texts_.text(static_cast<TextId>(id)));
    }
    if (r_.steps.empty() || tables() == nullptr) return;
    const Tables& t = *tables();
    const Step& last = r_.steps.back();
    std::string cell;
    for (std::uint32_t i = 1; i <= last.macros; ++i) {
      const MNT& m = macro_at(t, i);
      TextList& rows = r_.macro_rows;
      cells(rows, {shown_name(macro_name(t, m))});
      number_cell(rows, m.no_of_parameters);
      if (m.pointer_to_mdt != kNoNode) {
        number_cell(rows, static_cast<long>(m.pointer_to_mdt));
      } else {
        cells(rows, {"-"});
      }
      number_cell(rows, place_of(t, m).physical_line);
      std::span<const TextId> formals = parameters(t, m);
      cell.clear();
      for (std::size_t p = 0; p < formals.size(); ++p) {
        if (p != 0) cell.push_back(' ');
        cell.append(t.text(formals[p])).append("=#").append(std::to_string(p + 1));
      }
      rows.append(cell);
      rows.end_text();
    }
    for (NodeIndex i = 1; i <= last.nodes; ++i) {
      const macro_def_table& node = node_at(t, i);
      TextList& rows = r_.node_rows;
      number_cell(rows, place_of(t, node).physical_line);
      std::uint32_t owner = i < node_macro_.size() ? node_macro_[i] : 0;
      cells(rows, {owner != 0 ? shown_name(macro_name(t, macro_at(t, owner))) : "",
                   node_kind_name(node.kind), mneumonic(t, node)});
      std::span<const TextId> slots = operand_slots(t, node);
      for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slot != 0) rows.append(", ");
        rows.append(t.text(slots[slot]));
      }
      rows.end_text();
    }
    for (std::uint32_t i = 1; i <= last.labels; ++i) {
      const LABEL_ENTRY& label = label_at(t, i);
      std::string_view label_name = label.label_name();
      const MNT* placed_by = placing_macro(t, label);
      TextList& rows = r_.label_rows;
      cells(rows, {shown_name(label_name)});
      number_cell(rows, label.line_no());
      cells(rows, {placed_by != nullptr ? shown_name(macro_name(t, *placed_by)) : "program"});
      if (is_suffixed(i) && !label_name.empty()) {
        // The suffix goes after the name as passed.
        cell.assign(1, label_name.back());
        cell.append(" (passed ").append(label_name.substr(0, label_name.size() - 1)).push_back(')');
        rows.append(cell);
      }
      rows.end_text();
    }
  }

 private:
  Step& current() { return r_.steps.back(); }

  // The innermost frame made so far, -1 for none.
  std::int32_t top() const { return frames_.empty() ? -1 : frames_.back(); }

  // The macro whose body holds the replayed line.
  const MNT& macro_of(const Origin& at) const { return *call_at(at, at.depth - 1).macro; }

  void open_step(StepKind kind, const Origin& at) {
    if (r_.steps.size() >= limits_.max_steps || text_bytes_ >= limits_.max_text_bytes) {
      throw RecordingFull{};
    }
    Step step;
    step.kind = kind;
    step.depth = static_cast<std::uint8_t>(at.depth);
    step.line_no = at.line.physical_line;
    step.node = at.node;
    r_.steps.push_back(step);
    open_ = true;
    settled_ = false;
    numbers_.clear();
    stack_ = at.stack;
    line_no_ = at.line.physical_line;
  }

  // A replayed line's event begins its step, unless the step of that node is
  // under way.
  void enter(const Origin& at) {
    if (!at.replayed()) return;
    if (open_ && is_node_step(current().kind) && current().node == at.node &&
        current().depth == at.depth) {
      return;
    }
    close_step();
    open_step(StepKind::instruction_node, at);  // a node step, until its event says which
  }

  // What stands after the step, and its sentence.
  void settle(std::int32_t frame, NodeIndex resume, int entries) {
    const Tables& t = *tables();
    Step& step = current();
    step.frame = frame;
    step.resume = resume;
    step.entries = static_cast<std::uint8_t>(entries);
    step.macros = static_cast<std::uint32_t>(macro_count(t));
    step.nodes = static_cast<std::uint32_t>(node_count(t));
    step.labels = static_cast<std::uint32_t>(label_count(t));
    step.output_lines = output_lines_;
    step.diagnostics = static_cast<std::uint32_t>(r_.diagnostics.size());
    step.warnings = static_cast<std::uint32_t>(r_.warnings.size());
    say_diagnostics(sentence_, numbers_);
    r_.sentences.add(sentence_);
    text_bytes_ += sentence_.size();
    settled_ = true;
  }

  // A step that did nothing more than read its line: a comment.
  void close_step() {
    if (!open_) return;
    open_ = false;
    if (settled_) return;
    sentence_.clear();
    say_comment(sentence_, line_no_);
    settle(top(), kNoNode, stack_ != nullptr ? stack_->entries() : 0);
  }

  // A record of the frame as it stands, called from parent.
  std::int32_t add_frame(const ParameterStack& stack, const CallFrame& frame, std::int32_t parent) {
    StepFrame made{.parent = parent,
                   .macro = frame.macro->index,
                   .call_node = frame.call_node,
                   .first_argument = static_cast<std::uint32_t>(r_.arguments.size()),
                   .argument_count = static_cast<std::uint8_t>(frame.argument_count),
                   .entries = static_cast<std::uint8_t>(frame.entries)};
    for (std::string_view argument : stack.arguments(frame)) {
      r_.arguments.push_back(texts_.intern(argument));
      text_bytes_ += sizeof(TextId);
    }
    r_.frames.push_back(made);
    return static_cast<std::int32_t>(r_.frames.size() - 1);
  }

  // The innermost frame recorded again when its arguments changed.
  void refresh_top(const Origin& at) {
    if (frames_.empty()) return;
    const StepFrame& recorded = r_.frames[static_cast<std::size_t>(frames_.back())];
    const CallFrame& frame = call_at(at, at.depth - 1);
    std::span<const std::string_view> now = at.stack->arguments(frame);
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (texts_.text(r_.arguments[recorded.first_argument + i]) != now[i]) {
        frames_.back() = add_frame(*at.stack, frame, recorded.parent);
        return;
      }
    }
  }

  void mark_suffixed(long entry) {
    auto word = static_cast<std::size_t>(entry) / 64;
    if (suffixed_.size() <= word) suffixed_.resize(word + 1);
    suffixed_[word] |= std::uint64_t{1} << (static_cast<std::size_t>(entry) % 64);
  }
  bool is_suffixed(long entry) const {
    auto word = static_cast<std::size_t>(entry) / 64;
    return word < suffixed_.size() &&
           (suffixed_[word] >> (static_cast<std::size_t>(entry) % 64) & 1) != 0;
  }

  static void cells(TextList& rows, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) {
      rows.append(text);
      rows.append("\t");
    }
  }
  static void number_cell(TextList& rows, long n) {
    rows.append(std::to_string(n));
    rows.append("\t");
  }

  StepRecord& r_;
  std::string file_;
  StepLimits limits_;
  Arena arena_;
  TextTable<NoNote> texts_;  // the arguments' texts, each kept once

  bool open_ = false;         // a step is under way
  bool settled_ = false;      // and its work is done
  std::vector<int> numbers_;  // the diagnostics it raised
  long line_no_ = 0;
  const ParameterStack* stack_ = nullptr;

  std::vector<std::int32_t> frames_;  // the frames of the calls in progress
  std::uint32_t output_lines_ = 0;
  std::size_t text_bytes_ = 0;
  const PassState* pass_ = nullptr;
  std::vector<std::uint32_t> node_macro_;  // the macro of each node recorded
  std::vector<std::uint64_t> suffixed_;    // label entries placed with a suffix
  std::string sentence_;
  WarningFinder finder_;
  PassOutputs<StepRecorder, WarningFinder> outputs_;
};

}  // namespace

StepRecord record_steps(std::string_view source, std::string_view file, const StepLimits& limits,
                        const PassOptions& options, WarningSet warnings) {
  StepRecord record;
  // Declared before the pass, so that the rows can still be read from its
  // tables after a stop.
  std::unique_ptr<StepRecorder> recorder;
  std::unique_ptr<MacroState> state;
  auto stopped = [&](const FatalStop& stop) {
    // The stop's own line; the notes under it are the command line's.
    record.fatal = fatal_line(file, stop);
    record.fatal.resize(std::min(record.fatal.size(), record.fatal.find('\n')));
    if (recorder != nullptr && state != nullptr) recorder->stop(stop, record.fatal, state->stack);
  };
  try {
    recorder = std::make_unique<StepRecorder>(record, file, limits, warnings);
    state = std::make_unique<MacroState>(recorder->output(), options);
    recorder->watch(state->pass);
    MemorySource input(source);
    try {
      macro_process(*state, input);
      recorder->finish();
    } catch (const RecordingFull&) {
      record.cut = true;
    } catch (const FatalStop& stop) {
      stopped(stop);
    } catch (const std::bad_alloc&) {
      stopped(FatalStop{FatalKind::memory});
    }
    recorder->make_rows();
  } catch (const std::bad_alloc&) {
    // No memory for the record itself: what was recorded stands, the rows
    // left out, and it is cut there.
    record.cut = true;
  }
  return record;
}

}  // namespace m30::web
