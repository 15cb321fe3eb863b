// Plain source lines: everything outside definitions that is no call.

#include "error_30.h"
#include "handlers.h"
#include "macro_30.h"

namespace m30 {

namespace {

// 'NAME:' alone on its line: entered in the label table and copied.
void handle_program_label(MacroState& s) {
  PassState& p = s.pass;
  std::string_view label = p.token_1.substr(0, p.token_1.size() - 1);
  long search_flag = search_label_table(s.tables, label);
  p.token_2 = next_token(s);
  if (!is_missing(p.token_2)) report_error(s, p.line_no, 3);
  if (search_flag == 0) {
    add_label(s.tables, label, 0);
  } else {
    report_error(s, p.line_no, 13);
  }
  s.file_buffer.append_line(p.token_1, {});
}

// A mnemonic and at most one operand, in two columns; later tokens are dropped.
void handle_plain_instruction(MacroState& s) {
  PassState& p = s.pass;
  s.file_buffer.append(p.token_1);
  p.token_2 = next_token(s);
  s.file_buffer.append_line("\t\t", p.token_2);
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
