// Macro calls and their expansion: pushing a call frame, replaying the body
// nodes with positional references replaced by the frame's arguments,
// placing labels with suffixes, and removing the frame at the "mend" node.
//
// A frame holds, from the bottom up, the resume node (calls made inside an
// expansion only), one slot per argument and the count slot. While a frame's
// body is replayed its count slot is on top, so argument d of a frame whose
// count slot is c and whose count is n stands in slot c - n + d - 1.

#include "error_30.h"
#include "handlers.h"
#include "macro_30.h"

namespace m30 {

namespace {

// The stack slot of argument d of the frame whose count slot is count_slot,
// or -1 when the frame has no such argument (d is 0 or above its count).
int argument_slot(const ParameterStack& st, int count_slot, int d) {
  if (d == 0 || count_slot < 1 || count_slot >= st.top) return -1;
  const StackSlot& count = st.stack[static_cast<std::size_t>(count_slot)];
  if (count.kind != StackSlot::Kind::count || d > count.count) return -1;
  long slot = count_slot - count.count + d - 1;
  if (slot < 1 || st.stack[static_cast<std::size_t>(slot)].kind != StackSlot::Kind::text) {
    return -1;
  }
  return static_cast<int>(slot);
}

// The stack slot of the argument that operand names in that frame, or -1 when
// it names none (no "#", "#" alone, a non-digit, digit 0 or above the count).
int frame_argument(const ParameterStack& st, int count_slot, std::string_view operand) {
  return argument_slot(st, count_slot, reference_digit(operand));
}

// The output line of an instruction node: the argument its positional
// reference names takes the operand's place; without one the line goes out as
// written.
void emit_instruction(MacroState& s, const macro_def_table& node) {
  if (node.replay_reference != 0) {
    int slot = argument_slot(s.stack, s.stack.top - 1, node.replay_reference);
    if (slot >= 0) {
      std::string_view line = node.replay_line;
      std::string_view head = line.substr(0, node.mneumonic.size() + 2);  // the mnemonic, two tabs
      s.file_buffer.append_line(head, s.stack.stack[static_cast<std::size_t>(slot)].text);
      return;
    }
  }
  s.file_buffer.append(node.replay_line);
}

// Replays a body of instruction lines (has_plain_body) in one go, from
// temp_node to its "mend" node, which ends the expansion. The lines, their
// order and the count of nodes taken are those of the pass taking one node
// after the other; only the trips through the dispatch are saved.
void replay_plain_body(MacroState& s) {
  PassState& p = s.pass;
  MDT_ENTRY node = p.temp_node;
  for (; !node->is_mend; node = node->next) {
    count_node_taken(s);
    emit_instruction(s, *node);
  }
  count_node_taken(s);
  p.temp_node = node;
  handle_expansion_end(s);
}

// Starts replaying the called macro (mnt_count stands at it) from its first
// node; a plain body is replayed at once. Every call reaches a closed
// definition, whose body ends in its "mend" node; should the table ever lack
// one, the pass ends instead of reading past it.
void enter_callee(MacroState& s) {
  Tables& t = s.tables;
  bool known = t.mnt_count >= 1 && t.mnt_count <= t.mnt_index;
  MNT* callee = known ? &t.mnt_entry[static_cast<std::size_t>(t.mnt_count)] : nullptr;
  s.pass.temp_node = callee != nullptr ? callee->pointer_to_mdt : nullptr;
  if (callee != nullptr && has_plain_body(t, *callee)) replay_plain_body(s);
}

// The common start of every call: a new count, and the next iteration takes
// the callee's first node itself.
void begin_call(MacroState& s) {
  PassState& p = s.pass;
  ++p.para_index;
  p.no_of_parameters = 0;
  p.jump_to_pointer_in_mdt = 1;
  ++p.expansion_depth_counter;
}

}  // namespace

void handle_source_call(MacroState& s) {
  PassState& p = s.pass;
  begin_call(s);
  for (std::string_view argument = next_token(s); !is_missing(argument); argument = next_token(s)) {
    ++p.no_of_parameters;
    s.stack.push(StackSlot::of_text(argument));
  }
  const MNT& callee = s.tables.mnt_entry[static_cast<std::size_t>(s.tables.mnt_count)];
  if (p.no_of_parameters != callee.no_of_parameters) report_error(s, p.line_no, 12);
  // The count slot goes on even after diagnostic 12, so the frame stays whole.
  s.stack.push(StackSlot::of_count(p.no_of_parameters));
  enter_callee(s);
}

void handle_nested_call(MacroState& s) {
  PassState& p = s.pass;
  MDT_ENTRY call = p.temp_node;
  begin_call(s);
  s.stack.push(StackSlot::of_node(call->next));  // where the caller resumes
  int stack_pointer = s.stack.top - 2;           // the caller's count slot
  // A positional reference passes the caller's argument slot itself (a label
  // name the caller has replaced included); literal text passes its own text.
  for (const std::string& operand : call->parameter_index) {
    if (operand.empty()) continue;
    int slot = frame_argument(s.stack, stack_pointer, operand);
    ++p.no_of_parameters;
    s.stack.push(slot < 0 ? StackSlot::of_text(operand)
                          : s.stack.stack[static_cast<std::size_t>(slot)]);
  }
  s.stack.push(StackSlot::of_count(p.no_of_parameters));
  enter_callee(s);
}

void handle_instruction_node(MacroState& s) {
  emit_instruction(s, *s.pass.temp_node);
}

void handle_label_node(MacroState& s) {
  PassState& p = s.pass;
  Tables& t = s.tables;
  std::string_view operand = p.temp_node->parameter_index[0];
  int slot = frame_argument(s.stack, s.stack.top - 1, operand);
  std::string_view para = slot < 0 ? operand : s.stack.stack[static_cast<std::size_t>(slot)].text;
  p.label.assign(para);
  long search_flag = search_label_table(t, p.label);
  if (search_flag == 0) {
    add_label(t, p.label, 1);
  } else {
    LABEL_ENTRY& found = t.label_entry[static_cast<std::size_t>(t.label_index)];
    if (found.used == 'z') {
      // No letter is left for another suffix: the name is placed as passed.
      report_error(s, p.line_no, 16);
      add_label(t, p.label, 1);
    } else {
      ++found.used;
      p.label.push_back(found.used);
      const LABEL_ENTRY& placed = add_label(t, p.label, 1);
      // The rest of this frame's expansion, and the calls it makes, use the new name.
      if (slot >= 0)
        s.stack.stack[static_cast<std::size_t>(slot)] = StackSlot::of_text(placed.label_name);
    }
  }
  s.file_buffer.append_line(p.label, ":");
}

void handle_expansion_end(MacroState& s) {
  PassState& p = s.pass;
  p.jump_to_pointer_in_mdt = 0;
  --p.expansion_depth_counter;
  long no_of_paras = s.stack.pop().count;
  for (long i = 0; i < no_of_paras; ++i) s.stack.pop();
  if (s.stack.stack_empty() == 0) {
    p.temp_node = s.stack.pop().node;
    p.jump_to_pointer_in_mdt = 1;
  }
}

}  // namespace m30
