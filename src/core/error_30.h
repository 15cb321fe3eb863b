// The diagnostics: the numbered kinds of error in the source, what the pass
// tells about each one, and the dialogue's message for it. Depends on
// nothing of the pass but where it stood (origin.h), so every front end can
// word them in its own way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "finding.h"
#include "origin.h"

namespace m30 {

// ORDER: the values are the message numbers the dialogue prints.
enum class DiagnosticKind : int {
  nested_definition = 1,         // "macro" inside an open definition
  label_not_parameter = 2,       // a label in a body that is no formal parameter
  tokens_after_label = 3,        // a label followed by more than a comment
  bad_mend_name = 4,             // "mend" not followed by the macro's name
  tokens_after_mend = 5,         // more after "mend NAME"
  body_call_argument_count = 6,  // a call recorded in a body with the wrong count
  second_operand = 7,            // a body instruction with a second operand
  missing_operand = 8,           // a body instruction without operand
  missing_macro_name = 9,        // "macro" without a name
  keyword_as_macro_name = 10,    // a reserved mnemonic as a macro name
  macro_defined_twice = 11,      // a macro name defined before
  call_argument_count = 12,      // a call in the source with the wrong count
  label_placed_twice = 13,       // a program label already in the label table
  definition_after_code = 14,    // a definition header after ".code"
  too_many_parameters = 15,      // more than nine formal parameters
  label_suffixes_used_up = 16,   // a label placed again after its 26 suffixes
};

constexpr int kFirstDiagnostic = 1;
constexpr int kLastDiagnostic = 16;

inline int number_of(DiagnosticKind kind) {
  return static_cast<int>(kind);
}

// One diagnostic and what a message could name (finding.h). By kind: the
// macro being defined (1-5, 7-11, 14, 15) or called (6, 12) in macro; the
// label (2, 3, 13, 16), the name after "mend" (4), the mnemonic (7, 8) or the
// keyword (10) in name; the token that should not be there (3, 5, 7) in
// extra; argument counts (6, 12), or for 15 the most allowed and the number
// given, in expected and given; the line of the file where the name was
// first met in earlier_line: the first definition of the macro (11), the
// first ".code" (14), the first placement of the label (13: its source line,
// or the line of the call whose expansion placed it, with that macro in
// earlier_macro).
using Diagnostic = Finding<DiagnosticKind>;

// The dialogue's message for diagnostic number err_num with line_no in it
// ("\nError (%03d) :- ..."), or an empty string for a number outside the
// catalogue.
std::string error_message(long line_no, int err_num);

}  // namespace m30
