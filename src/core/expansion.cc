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

// What a label placed by an expansion counts for in the bound on what an
// expansion makes: its name and 40 bytes, what an entry took when the bound
// was set, so the bound stays where it is.
std::uint64_t label_entry_size(std::string_view name) {
  return 40 + name.size();
}

// Hands an instruction node's line over, with the argument its positional
// reference names in the operand's place.
void emit_instruction(MacroState& s, const CallFrame& frame, const macro_def_table& node) {
  const std::string_view* argument = nullptr;
  if (node.replay_reference != 0) argument = s.stack.argument(frame, node.replay_reference);
  std::string_view operand = argument != nullptr ? *argument : m30::operand(s.tables, node);
  std::string_view mnemonic = mneumonic(s.tables, node);
  count_output(s, instruction_line_size(mnemonic, operand));
  s.out.instruction_line(frame.call_line, mnemonic, operand);
}

// Ends the frame's expansion at its body's "mend" node, as taking that node
// does.
void end_at_mend(MacroState& s, CallFrame& frame, NodeIndex mend) {
  s.pass.temp_node = &node_at(s.tables, mend);
  frame.ip = next_node(s.tables, mend);
  handle_expansion_end(s);
}

// Replays a body of instruction lines (has_plain_body) in one go, from its
// first node to its "mend" node, which ends the expansion. The lines, their
// order and the count of nodes taken are those of the pass taking one node
// after the other; only the trips through the dispatch are saved.
void replay_plain_body(MacroState& s) {
  Tables& t = s.tables;
  CallFrame& frame = s.stack.top();
  // The body ends in its "mend" node (has_plain_body), so the nodes up to it
  // follow each other without a check for the end of the table.
  NodeIndex i = frame.ip;
  const macro_def_table* node = &node_at(t, i);
  for (; !node->is_mend; node = &node_at(t, ++i)) {
    count_node_taken(s);
    emit_instruction(s, frame, *node);
  }
  count_node_taken(s);
  end_at_mend(s, frame, i);
}

// Starts the expansion of the frame just pushed: a plain body is replayed at
// once.
void enter_callee(MacroState& s, MNT& callee) {
  s.pass.calling = nullptr;
  if (s.out.traced()) s.out.expansion_begin(s.stack.top().call_line, callee, s.stack.depth());
  if (!s.options.replay_plain_bodies) return;
  if (has_plain_body(s.tables, callee)) replay_plain_body(s);
}

}  // namespace

void handle_source_call(MacroState& s, MNT& callee) {
  PassState& p = s.pass;
  p.calling = &callee;
  int first = s.stack.argument_top();
  for (std::string_view argument = next_token(s); !is_missing(argument); argument = next_token(s)) {
    s.stack.push_argument(argument);
  }
  long given = s.stack.argument_top() - first;
  if (given != callee.no_of_parameters) {
    report_error(s, {.kind = DiagnosticKind::call_argument_count,
                     .line_no = p.line_no,
                     .macro = macro_name(s.tables, callee),
                     .expected = callee.no_of_parameters,
                     .given = given});
  }
  // The frame is completed even after that diagnostic, so it stays whole.
  s.stack.push_frame(callee, p.line_no, first, false);
  enter_callee(s, callee);
}

void handle_nested_call(MacroState& s, MNT& callee) {
  const macro_def_table& call = *s.pass.temp_node;
  s.pass.calling = &callee;
  // The caller's frame stays below: it resumes at its next node.
  const CallFrame& caller = s.stack.top();
  long call_line = caller.call_line;
  int first = s.stack.argument_top();
  s.stack.push_resume_entry();
  // A positional reference passes the caller's argument itself (a label name
  // the caller has replaced included); literal text passes its own text.
  for (TextId slot : operand_slots(s.tables, call)) {
    std::string_view operand = s.tables.text(slot);
    if (operand.empty()) continue;
    s.stack.push_argument(argument_or_operand(s.stack, caller, operand));
  }
  s.stack.push_frame(callee, call_line, first, true);
  enter_callee(s, callee);
}

void handle_instruction_node(MacroState& s) {
  emit_instruction(s, s.stack.top(), *s.pass.temp_node);
}

void handle_label_node(MacroState& s) {
  PassState& p = s.pass;
  Tables& t = s.tables;
  CallFrame& frame = s.stack.top();
  std::string_view operand = m30::operand(t, *p.temp_node);
  std::string_view* argument = s.stack.argument(frame, reference_digit(operand));
  std::string_view passed = argument != nullptr ? *argument : operand;
  p.label.assign(passed);
  LabelKey key = label_key(t, p.label);
  LABEL_ENTRY* found = search_label_table(t, key);
  if (found == nullptr) {
    count_output(s, label_entry_size(p.label));
    add_label(t, key, frame.call_line, frame.macro);
  } else if (found->used() == 'z') {
    // No letter is left for another suffix: the name is placed as passed.
    // It is in the table already, and a lookup finds only its first entry,
    // so it takes no new one.
    report_error(
        s, {.kind = DiagnosticKind::label_suffixes_used_up, .line_no = p.line_no, .name = p.label});
  } else {
    p.label.push_back(found->next_suffix());
    count_output(s, label_entry_size(p.label));
    const LABEL_ENTRY& placed = add_label(t, p.label, frame.call_line, frame.macro);
    // The rest of this frame's expansion, and the calls it makes, use the new name.
    if (argument != nullptr) *argument = placed.label_name();
  }
  count_output(s, label_line_size(p.label));
  s.out.label_line(frame.call_line, p.label, passed);
}

void handle_expansion_end(MacroState& s) {
  if (s.out.traced() && !s.stack.stack_empty()) {
    const CallFrame& frame = s.stack.top();
    s.out.expansion_end(frame.call_line, *frame.macro, s.stack.depth());
  }
  s.stack.pop_frame();
}

}  // namespace m30
