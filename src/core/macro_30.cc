#include "macro_30.h"

#include "case_fold.h"
#include "handlers.h"
#include "line_shapes.h"
#include "source_reader.h"

namespace m30 {

MacroState::MacroState(PassOutput& out_, PassOptions options_) : out(out_), options(options_) {
  pass.output_bytes = kTextStart.size();
  out.attach(tables);
}

void report_error(MacroState& s, Diagnostic d) {
  s.error_flag = 1;
  count_output(s, error_message_size(d.line_no, number_of(d.kind)));
  if (!s.stack.stack_empty() && s.pass.temp_node != nullptr) {
    d.expanding = macro_name(s.tables, *s.stack.top().macro);
    d.body_line = s.pass.temp_node->line_no;
  }
  s.out.diagnostic(d);
}

namespace {

enum class Taken { line, comment, end };

// Takes the next node of the innermost expansion as the current line.
Taken take_node(MacroState& s) {
  CallFrame& frame = s.stack.top();
  NodeIndex i = frame.ip;
  if (i == kNoNode) return Taken::end;  // every body ends in its "mend" node
  count_node_taken(s);
  frame.ip = next_node(s.tables, i);
  const macro_def_table& node = node_at(s.tables, i);
  s.pass.temp_node = &node;
  s.pass.token_1 = mneumonic(s.tables, node);
  return Taken::line;
}

// Reads the next source line into the working copy and takes its first token.
Taken take_source_line(MacroState& s, SourceReader& reader) {
  PassState& p = s.pass;
  if (reader.at_end()) return Taken::end;
  if (!reader.read_line(&p.temp_line_buffer)) return Taken::end;
  ++p.line_no;
  if (s.out.traced()) s.out.source_line(p.line_no, p.temp_line_buffer);
  p.temp_node = nullptr;
  p.tokens = Tokenizer(p.temp_line_buffer);
  p.token_1 = next_token(s);
  if (equals_ignore_case(p.token_1, ".code") && !p.code_seg) {
    p.code_seg = true;
    p.code_line = p.line_no;
  }
  if (is_comment(p.token_1)) return Taken::comment;
  return Taken::line;
}

// Hands the current line to the first handler whose test holds. A node
// recorded from a nested header is never taken for a header: that would open
// a definition in the middle of an expansion.
void dispatch(MacroState& s) {
  PassState& p = s.pass;
  if (p.open_definition != nullptr) return handle_definition_line(s);
  if (const macro_def_table* node = p.temp_node) {  // a node being replayed
    MNT* callee = nullptr;
    switch (node_replay(s.tables, *node, &callee)) {
      case NodeReplay::mend:
        return handle_expansion_end(s);
      case NodeReplay::call:
        return handle_nested_call(s, *callee);
      case NodeReplay::label:
        return handle_label_node(s);
      case NodeReplay::instruction:
        return handle_instruction_node(s);
    }
  }
  if (equals_ignore_case(p.token_1, "mend")) return handle_expansion_end(s);
  if (equals_ignore_case(p.token_1, "macro")) return handle_definition_header(s);
  if (MNT* callee = search_mnt(s.tables, p.token_1)) return handle_source_call(s, *callee);
  handle_plain_line(s);
}

// Where the pass stood, for the message of a fatal stop.
void locate(const MacroState& s, FatalStop& stop) {
  stop.line_no = s.pass.line_no;
  if (stop.kind == FatalKind::stack_full && s.pass.calling != nullptr) {
    stop.macro = macro_name(s.tables, *s.pass.calling);
  } else if (stop.kind == FatalKind::expansion_too_large && !s.stack.stack_empty()) {
    stop.macro = macro_name(s.tables, *s.stack.frame(s.stack.depth() - 1).macro);
  }
}

}  // namespace

void macro_process(MacroState& s, ByteSource& input_file) {
  SourceReader reader(input_file);
  try {
    for (;;) {
      // While a call is being expanded the lines come from the definition
      // table, so a call on the last line is expanded in full.
      Taken taken = s.stack.stack_empty() ? take_source_line(s, reader) : take_node(s);
      if (taken == Taken::end) break;
      if (taken == Taken::comment) continue;
      dispatch(s);
    }
  } catch (FatalStop& stop) {
    locate(s, stop);
    throw;
  }
  const MNT* open = s.pass.open_definition;
  s.out.end_of_source({.line_no = s.pass.line_no,
                       .code_seen = s.pass.code_seg,
                       .open = open,
                       .open_line = open != nullptr ? static_cast<long>(open->line_no) : 0});
}

}  // namespace m30
