// Warnings: what the pass lets through without a diagnostic but a user
// trips on. They never make the run fail. Depends on nothing of the pass, so
// every front end can word them in its own way (the dialogue prints only
// no_code_line, as " code seg not encountered").
#pragma once

#include <string_view>

namespace m30 {

enum class WarningKind {
  line_split,              // a line longer than 78 characters, cut by the 79-character read
  comment_as_operand,      // a comment after an instruction without operand, copied as its operand
  definition_open_at_end,  // a definition without "mend" before the end of the source
  no_code_line,            // no ".code" line in the whole source
};

// One warning and what it names. Views stay valid only for the call that
// hands the warning over. Fields that do not apply to a kind stay empty or 0.
struct Warning {
  WarningKind kind;
  // line_split: the line that was cut (the rest is read as line_no + 1);
  // comment_as_operand: the line; definition_open_at_end: the header's line;
  // no_code_line: 0.
  long line_no = 0;
  // comment_as_operand: the instruction's mnemonic, and the comment's first
  // token, which became the operand.
  std::string_view mnemonic{};
  std::string_view operand{};
  // definition_open_at_end: the macro being defined (empty for a header
  // without a name).
  std::string_view macro{};
};

}  // namespace m30
