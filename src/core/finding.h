// What the pass or a front end found in the source and a message could name:
// the one record of a diagnostic (error_30.h) and of a warning (the front
// end's warning.h), told apart by their kind. Views stay valid only for the
// call that hands the finding over; fields that do not apply to a kind stay
// empty or 0 (each kind's comment says which it fills).
#pragma once

#include <string_view>

#include "origin.h"

namespace m30 {

template <class Kind>
struct Finding {
  Kind kind;
  // Where: the source line being handled (its line_no is the dialogue's
  // number), the token it is about, and for one raised while a call is
  // expanded, the body line replayed and the calls in progress.
  Origin at{};
  // The text of at's line, when it was kept because the line has been read
  // past; empty otherwise (the line being read is the front end's).
  std::string_view line_text{};

  // An instruction's mnemonic and operand, and a name close to a mistyped
  // one (may be empty).
  std::string_view mnemonic{};
  std::string_view operand{};
  std::string_view suggestion{};
  // The macro concerned: the one being defined, called, or placing a label.
  std::string_view macro{};
  // The name on the line: a label, a parameter, a token dropped, the name
  // after "mend", a keyword.
  std::string_view name{};
  // The token that should not be there.
  std::string_view extra{};
  // Counts: what the macro takes and what the line gives, or the most
  // allowed and the number given.
  long expected = 0;
  long given = 0;
  // The line of the file where the name was first met, and the macro whose
  // expansion met it there.
  long earlier_line = 0;
  std::string_view earlier_macro{};
};

}  // namespace m30
