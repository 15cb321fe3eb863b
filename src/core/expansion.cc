// Macro calls and their expansion: pushing a call frame, replaying the body
// nodes with positional references replaced by the frame's arguments,
// placing labels with suffixes, and removing the frame at the "mend" node.

#include "handlers.h"
#include "line_shapes.h"
#include "macro_30.h"

namespace m30 {

namespace {

// The text that an operand stands for in the frame: the argument its
// positional reference names, or the operand itself when it names none (no
// "#", "#" alone, a non-digit, digit 0 or above the frame's count).
std::string_view argument_or_operand(ParameterStack& st, const CallFrame& frame,
                                     std::string_view operand) {
  const std::string_view* argument = st.argument(frame, reference_digit(operand));
  return argument != nullptr ? *argument : operand;
}

// A full stack is the fatal stop stack_full, naming the macro being called.
[[noreturn]] void stop_stack_full(const MacroState& s, const MNT& callee) {
  throw FatalStop{.kind = FatalKind::stack_full,
                  .macro = std::string(macro_name(s.tables, callee)),
                  .callee = &callee};
}

// Hands an instruction node's line over, with the argument its positional
// reference names in the operand's place.
void emit_instruction(MacroState& s, const Origin& at, const CallFrame& frame,
                      const macro_def_table& node) {
  const std::string_view* argument = nullptr;
  if (node.replay_reference != 0) argument = s.stack.argument(frame, node.replay_reference);
  std::string_view operand = argument != nullptr ? *argument : m30::operand(s.tables, node);
  std::string_view mnemonic = mneumonic(s.tables, node);
  count_line(s, instruction_line_size(mnemonic, operand));
  s.out.instruction_line(at, mnemonic, operand);
}

// The plain-body fast path: a body of instruction lines (has_plain_body) is
// replayed up to its "mend" node in one go, which the pass then takes as the
// next line and which ends the expansion. The lines, their origins, their
// order and the count of nodes taken are those of the pass taking one node
// after the other; only the trips through the dispatch are saved. Measured
// against the node-by-node replay (bench sources, one thread): 8 % fewer
// instructions at 10^5 lines (106.6 M against 115.9 M); at 10^6 lines,
// interleaved on a busy machine, 2-7 % less wall time in 7 of 8 cases (the
// eighth within the noise). The fuzz target checks it against the
// node-by-node replay. The line's origin follows the nodes, so that a stop
// at a bound names the node being replayed.
void replay_plain_body(MacroState& s, Line& line) {
  Tables& t = s.tables;
  CallFrame& frame = s.stack.top();
  Origin& at = line.at;
  at = {.line = s.pass.line, .depth = s.stack.depth(), .stack = &s.stack};
  // The body ends in its "mend" node (has_plain_body), so the nodes up to it
  // follow each other without a check for the end of the table.
  NodeIndex i = frame.ip;
  for (const macro_def_table* node = &node_at(t, i); node->kind != NodeKind::mend;
       node = &node_at(t, ++i)) {
    at.node = i;
    count_node_taken(s);
    emit_instruction(s, at, frame, *node);
  }
  frame.ip = i;
}

// Starts the expansion of the frame just pushed by the call on the line. The
// line is not handled further once the expansion has begun.
void enter_callee(MacroState& s, Line& line, std::string_view call) {
  if (s.out.traced()) s.out.expansion_begin(token_at(line, call), s.stack.top());
  if (s.options.plain_bodies_at_once && has_plain_body(s.tables, *s.stack.top().macro)) {
    replay_plain_body(s, line);
  }
}

}  // namespace

void handle_source_call(MacroState& s, Line& line, MNT& callee) {
  // The stop for a full stack comes at the entry that does not fit: an
  // argument before the diagnostic of a wrong count, the count after it.
  std::span<std::string_view> room = s.stack.argument_room();
  int given = 0;
  for (std::string_view argument = next_token(line); !is_missing(argument);
       argument = next_token(line)) {
    if (static_cast<std::size_t>(given) == room.size()) stop_stack_full(s, callee);
    room[static_cast<std::size_t>(given++)] = argument;
  }
  Origin at = token_at(line, line.token_1);
  if (given != callee.no_of_parameters) {
    report_error(s, {.kind = DiagnosticKind::call_argument_count,
                     .at = at,
                     .macro = macro_name(s.tables, callee),
                     .expected = callee.no_of_parameters,
                     .given = given});
  }
  // The frame is completed even after that diagnostic, so it stays whole.
  if (!s.stack.fits(ParameterStack::entries_of(given, false))) stop_stack_full(s, callee);
  s.stack.push_frame(callee, given, kNoNode, at.token);
  enter_callee(s, line, line.token_1);
}

void handle_nested_call(MacroState& s, Line& line, MNT& callee) {
  const macro_def_table& call = *line.temp_node;
  // The caller's frame stays below: it resumes at its next node. A
  // positional reference passes the caller's argument itself (a label name
  // the caller has replaced included); literal text passes its own text.
  // Nothing is raised on the way, so the whole frame is checked at once.
  const CallFrame& caller = s.stack.top();
  std::span<std::string_view> room = s.stack.argument_room();
  int given = 0;
  for (TextId slot : operand_slots(s.tables, call)) {
    std::string_view operand = s.tables.text(slot);
    if (operand.empty()) continue;
    if (!s.stack.fits(ParameterStack::entries_of(given + 1, true))) stop_stack_full(s, callee);
    room[static_cast<std::size_t>(given++)] = argument_or_operand(s.stack, caller, operand);
  }
  if (!s.stack.fits(ParameterStack::entries_of(given, true))) stop_stack_full(s, callee);
  s.stack.push_frame(callee, given, line.at.node, {});
  enter_callee(s, line, line.token_1);
}

void handle_instruction_node(MacroState& s, Line& line) {
  emit_instruction(s, token_at(line, line.token_1), s.stack.top(), *line.temp_node);
}

void handle_label_node(MacroState& s, Line& line) {
  PassState& p = s.pass;
  Tables& t = s.tables;
  CallFrame& frame = s.stack.top();
  Origin at = token_at(line, line.token_1);
  std::string_view operand = m30::operand(t, *line.temp_node);
  std::string_view* argument = s.stack.argument(frame, reference_digit(operand));
  std::string_view passed = argument != nullptr ? *argument : operand;
  p.label.assign(passed);
  LabelKey key = label_key(t, p.label);
  LABEL_ENTRY* found = search_label_table(t, key);
  long entry = 0;
  if (found == nullptr) {
    add_label(t, key, p.line.physical_line, frame.macro);
    entry = label_count(t);
    count_tables(s);
  } else if (found->used() == LABEL_ENTRY::kLastSuffix) {
    // No letter is left for another suffix: the name is placed as passed.
    // It is in the table already, and a lookup finds only its first entry,
    // so it takes no new one.
    report_error(s, {.kind = DiagnosticKind::label_suffixes_used_up, .at = at, .name = p.label});
  } else {
    p.label.push_back(found->next_suffix());
    const LABEL_ENTRY& placed = add_label(t, p.label, p.line.physical_line, frame.macro);
    entry = label_count(t);
    count_tables(s);
    // The rest of this frame's expansion, and the calls it makes, use the new name.
    if (argument != nullptr) *argument = placed.label_name();
  }
  count_line(s, label_line_size(p.label));
  s.out.label_line(at, p.label, passed, entry);
}

void handle_expansion_end(MacroState& s, Line& line) {
  if (s.out.traced() && !s.stack.stack_empty()) {
    s.out.expansion_end(token_at(line, line.token_1), s.stack.top());
  }
  s.stack.pop_frame();
}

}  // namespace m30
