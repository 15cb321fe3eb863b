#include "macro_30.h"

#include "error_30.h"
#include "fatal.h"
#include "handlers.h"
#include "source_reader.h"
#include "text.h"

namespace m30 {

MacroState::MacroState(Console& console_, Limits limits_)
    : console(console_), limits(limits_), file_buffer(limits_.max_output_bytes) {
  pass.temp_1 = tables.head;
  file_buffer.append(" ");
}

namespace {

enum class Taken { line, comment, end };

// Takes the next node of the expansion in progress as the current line.
Taken take_node(MacroState& s) {
  PassState& p = s.pass;
  if (p.jump_to_pointer_in_mdt == 0 && p.temp_node != nullptr) p.temp_node = p.temp_node->next;
  if (p.temp_node == nullptr) return Taken::end;  // every body ends in its "mend" node
  count_node_taken(s);
  // The operand stays in the node: only the label handler reads it.
  p.token_1 = p.temp_node->mneumonic;
  p.has_line_been_read_from_file = 0;
  return Taken::line;
}

// Reads the next source line into the working copy and takes its first token.
Taken take_source_line(MacroState& s, SourceReader& reader) {
  PassState& p = s.pass;
  if (reader.at_end()) return Taken::end;
  ++p.line_no;
  if (!reader.read_line(&p.temp_line_buffer)) return Taken::end;
  p.tokens = Tokenizer(p.temp_line_buffer);
  p.token_1 = next_token(s);
  if (equals_ignore_case(p.token_1, ".code")) {
    p.code_seg = 1;
    p.macro_definitions = 0;
  }
  if (is_comment(p.token_1)) return Taken::comment;
  p.has_line_been_read_from_file = 1;
  return Taken::line;
}

// Hands the current line to the first handler whose test holds.
void dispatch(MacroState& s) {
  PassState& p = s.pass;
  bool from_source = p.has_line_been_read_from_file == 1;

  if (p.macro_def_mode == 1) return handle_definition_line(s);
  bool mend = from_source ? equals_ignore_case(p.token_1, "mend") : p.temp_node->is_mend;
  if (mend) return handle_expansion_end(s);
  // A node recorded from a nested header is never taken for a header: that
  // would open a definition in the middle of an expansion.
  if (from_source && equals_ignore_case(p.token_1, "macro")) return handle_definition_header(s);
  int found = from_source ? search_mnt(s.tables, p.token_1) : search_mnt(s.tables, *p.temp_node);
  if (found == 1 || (!from_source && p.temp_node->is_macro_or_label == kCallNode)) {
    return from_source ? handle_source_call(s) : handle_nested_call(s);
  }
  p.jump_to_pointer_in_mdt = 0;
  if (p.expansion_depth_counter > 0) {
    if (p.temp_node->is_macro_or_label == kLabelNode) return handle_label_node(s);
    return handle_instruction_node(s);
  }
  handle_plain_line(s);
}

}  // namespace

void macro_process(MacroState& s, ByteSource& input_file) {
  SourceReader reader(input_file);
  for (;;) {
    // While a call is being expanded the lines come from the definition
    // table, so a call on the last line is expanded in full.
    Taken taken = s.pass.expansion_depth_counter > 0 ? take_node(s) : take_source_line(s, reader);
    if (taken == Taken::end) break;
    if (taken == Taken::comment) continue;
    dispatch(s);
  }
  if (s.pass.code_seg == 0) s.console.print("\n code seg not encountered");
}

}  // namespace m30
