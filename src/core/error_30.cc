#include "error_30.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace m30 {

namespace {

// The catalogue, by number (ORDER: DiagnosticKind). Each message starts with
// a line feed and ends without one, so consecutive diagnostics stand on
// consecutive lines.
constexpr std::array<std::string_view, kLastDiagnostic + 1> kMessages = {
    "",
    " :- Nested macro definition is not allowed",
    " :- Label needs to be passed as parameter",
    " :- Illegal parameters after the label",
    " :- Illegal termination of macro",
    " :- Illegal parameters after the mend (macroname)",
    " :- Illegal no of parameters.",
    " :- Only one parameter is allowed ",
    " :- Atleast one parameter after the instuction",
    " :-  Macro name is missing",
    " :- keyword used as macro name.",
    " :- Multiple definition of macro.",
    " :- Illegal no of parameters for call to macro.",
    " :- Reoccurance of label ",
    " :- Macro def not allowed after .code",
    " :- Too many parameters for macro.",
    " :- Too many expansions of label ",
};

}  // namespace

std::string error_message(long line_no, int err_num) {
  if (err_num < 1 || err_num >= static_cast<int>(kMessages.size())) return {};
  char number[32];
  std::snprintf(number, sizeof number, "%03ld", line_no);
  std::string message = "\nError (";
  message += number;
  message += ')';
  message += kMessages[static_cast<std::size_t>(err_num)];
  return message;
}

}  // namespace m30
