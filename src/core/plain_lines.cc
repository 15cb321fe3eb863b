// Plain source lines: everything outside definitions that is no call.

#include "handlers.h"
#include "line_shapes.h"
#include "macro_30.h"

namespace m30 {

namespace {

// 'NAME:' alone on its line: entered in the label table and copied.
void handle_program_label(MacroState& s) {
  PassState& p = s.pass;
  std::string_view label = p.token_1.substr(0, p.token_1.size() - 1);
  LabelKey key = label_key(s.tables, label);
  const LABEL_ENTRY* found = search_label_table(s.tables, key);
  std::string_view after = next_token(s);
  if (!is_missing(after)) {
    report_error(s, {.kind = DiagnosticKind::tokens_after_label,
                     .line_no = p.line_no,
                     .name = label,
                     .extra = after});
  }
  if (found == nullptr) {
    add_label(s.tables, key, p.line_no, nullptr);
  } else {
    const MNT* earlier = placing_macro(s.tables, *found);
    report_error(s, {.kind = DiagnosticKind::label_placed_twice,
                     .line_no = p.line_no,
                     .name = label,
                     .earlier_line = found->line_no(),
                     .earlier_macro =
                         earlier != nullptr ? macro_name(s.tables, *earlier) : std::string_view()});
  }
  count_output(s, label_line_size(label));
  s.out.label_line(p.line_no, label, label);
}

// A mnemonic and at most one operand, in two columns; later tokens are dropped.
void handle_plain_instruction(MacroState& s) {
  PassState& p = s.pass;
  std::string_view operand = next_token(s);
  count_output(s, instruction_line_size(p.token_1, operand));
  s.out.instruction_line(p.line_no, p.token_1, operand);
}

}  // namespace

void handle_plain_line(MacroState& s) {
  if (!s.pass.token_1.empty() && s.pass.token_1.back() == ':') {
    handle_program_label(s);
  } else {
    handle_plain_instruction(s);
  }
}

}  // namespace m30
