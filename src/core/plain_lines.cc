// Plain source lines: everything outside definitions that is no call.

#include "handlers.h"
#include "line_shapes.h"
#include "macro_30.h"

namespace m30 {

namespace {

// 'NAME:' alone on its line: entered in the label table and copied.
void handle_program_label(MacroState& s, Line& line) {
  PassState& p = s.pass;
  Origin at = token_at(line, line.token_1);
  std::string_view label = line.token_1.substr(0, line.token_1.size() - 1);
  LabelKey key = label_key(s.tables, label);
  const LABEL_ENTRY* found = search_label_table(s.tables, key);
  std::string_view after = next_token(line);
  if (!is_missing(after)) {
    report_error(s, {.kind = DiagnosticKind::tokens_after_label,
                     .at = token_at(line, after),
                     .name = label,
                     .extra = after});
  }
  long entry = 0;
  if (found == nullptr) {
    add_label(s.tables, key, p.line.physical_line, nullptr);
    entry = label_count(s.tables);
    count_tables(s);
  } else {
    const MNT* earlier = placing_macro(s.tables, *found);
    report_error(s, {.kind = DiagnosticKind::label_placed_twice,
                     .at = at,
                     .name = label,
                     .earlier_line = found->line_no(),
                     .earlier_macro =
                         earlier != nullptr ? macro_name(s.tables, *earlier) : std::string_view()});
  }
  count_line(s, label_line_size(label));
  s.out.label_line(at, label, label, entry);
}

// A mnemonic and at most one operand, in two columns; later tokens are
// dropped, which a traced output is told of. A comment taken for the operand
// drops the rest of itself, which is no token of the line.
void handle_plain_instruction(MacroState& s, Line& line) {
  std::string_view operand = next_token(line);
  count_line(s, instruction_line_size(line.token_1, operand));
  s.out.instruction_line(token_at(line, line.token_1), line.token_1, operand);
  if (s.out.traced() && !is_comment(operand)) {
    std::string_view dropped = next_token(line);
    if (!is_missing(dropped)) s.out.dropped_token(token_at(line, dropped), dropped);
  }
}

}  // namespace

void handle_plain_line(MacroState& s, Line& line) {
  if (!line.token_1.empty() && line.token_1.back() == ':') {
    handle_program_label(s, line);
  } else {
    handle_plain_instruction(s, line);
  }
}

}  // namespace m30
