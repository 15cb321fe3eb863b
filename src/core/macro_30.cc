#include "macro_30.h"

#include "case_fold.h"
#include "handlers.h"
#include "line_shapes.h"
#include "source_reader.h"

namespace m30 {

MacroState::MacroState(PassOutput& out_, PassOptions options_)
    : out(out_),
      options(options_),
      own_budget(options.limits.max_output_bytes),
      budget(options.budget != nullptr ? *options.budget : own_budget),
      tables(options.label_filter) {
  // What the tables hold before the first line is the same for every run:
  // only what they take on from there is counted.
  pass.tables_counted = bytes_held(tables);
  budget.count(kTextStart.size());
  out.attach(tables);
}

// What a diagnostic's message takes is counted by the front end that prints
// or keeps it, in its own words.
void report_error(MacroState& s, const Diagnostic& d) {
  s.error_flag = 1;
  s.out.diagnostic(d);
}

namespace {

enum class Taken { line, comment, end };

// Takes the next node of the innermost expansion as the line to handle.
Taken take_node(MacroState& s, Line& line) {
  CallFrame& frame = s.stack.top();
  NodeIndex i = frame.ip;
  if (i == kNoNode) return Taken::end;  // every body ends in its "mend" node
  const macro_def_table& node = node_at(s.tables, i);
  // The line first, so that a stop at the bound names the node taken. The
  // source line being handled stays as it is for the whole expansion.
  line.at.token = {};
  line.at.node = i;
  line.at.depth = s.stack.depth();
  line.temp_node = &node;
  line.token_1 = mneumonic(s.tables, node);
  count_node_taken(s);
  frame.ip = next_node(s.tables, i);
  return Taken::line;
}

// Reads the next source line as the line to handle and takes its first token.
Taken take_source_line(MacroState& s, SourceReader& reader, Line& line) {
  PassState& p = s.pass;
  if (reader.at_end()) return Taken::end;
  if (!reader.read_line(&line.temp_line_buffer)) return Taken::end;
  p.line = {.line_no = p.line.line_no + 1,
            .physical_line = reader.physical_line(),
            .first_column = reader.first_column()};
  line.at.line = p.line;
  line.at.node = kNoNode;
  line.at.depth = 0;
  line.temp_node = nullptr;
  if (s.out.traced()) s.out.source_line(line.at, line.temp_line_buffer, reader.cut());
  line.tokens = Tokenizer(line.temp_line_buffer);
  line.token_1 = next_token(line);
  if (equals_ignore_case(line.token_1, ".code") && !p.code_seg) {
    p.code_seg = true;
    p.code_line = p.line;
  }
  if (is_comment(line.token_1)) return Taken::comment;
  return Taken::line;
}

// Hands the line to the first handler whose test holds. A node recorded from
// a nested header is never taken for a header: that would open a definition
// in the middle of an expansion.
void dispatch(MacroState& s, Line& line) {
  if (s.pass.open_definition != nullptr) return handle_definition_line(s, line);
  if (const macro_def_table* node = line.temp_node) {
    Replay replay = replay_of(s.tables, *node);
    switch (replay.kind) {
      case NodeKind::mend:
        return handle_expansion_end(s, line);
      case NodeKind::call:
        return handle_nested_call(s, line, *replay.callee);
      case NodeKind::label:
        return handle_label_node(s, line);
      case NodeKind::instruction:
        return handle_instruction_node(s, line);
    }
  }
  if (equals_ignore_case(line.token_1, "mend")) return handle_expansion_end(s, line);
  if (equals_ignore_case(line.token_1, "macro")) return handle_definition_header(s, line);
  MNT* callee = nullptr;
  if (!s.options.first_token_fast) {
    callee = search_mnt(s.tables, line.token_1);
  } else if (s.tables.mnt_filter.may_hold(line.token_1)) {
    callee = search_mnt_cached(s.tables, line.token_1);
  }
  if (callee != nullptr) {
    return handle_source_call(s, line, *callee);
  }
  handle_plain_line(s, line);
}

// Where the pass stood, for the message of a fatal stop: the line being
// handled, and for a runaway expansion the macro of the call in the source
// whose expansion passed the bound. A full stack names the macro being called
// itself (the call's handler).
void locate(const MacroState& s, const Line& line, FatalStop& stop) {
  stop.at = line.at.replayed() ? line.at : token_at(line, line.token_1);
  if (stop.kind == FatalKind::expansion_too_large && !s.stack.stack_empty()) {
    stop.macro = macro_name(s.tables, *s.stack.frame(0).macro);
  }
}

}  // namespace

void macro_process(MacroState& s, ByteSource& input_file) {
  SourceReader reader(input_file);
  Line line;
  line.at.stack = &s.stack;
  try {
    for (;;) {
      // While a call is being expanded the lines come from the definition
      // table, so a call on the last line is expanded in full.
      Taken taken = s.stack.stack_empty() ? take_source_line(s, reader, line) : take_node(s, line);
      if (taken == Taken::end) break;
      if (taken == Taken::comment) continue;
      dispatch(s, line);
    }
    // Inside the try: what a front end prints at the end counts against the
    // bound too, and a stop there is located like any other.
    const MNT* open = s.pass.open_definition;
    s.out.end_of_source({.line_no = s.pass.line.line_no,
                         .physical_lines = reader.physical_line(),
                         .code_seen = s.pass.code_seg,
                         .open = open});
  } catch (FatalStop& stop) {
    if (stop.kind != FatalKind::open_error) locate(s, line, stop);
    if (s.out.traced()) s.out.pass_stops(stop);
    throw;
  }
}

}  // namespace m30
