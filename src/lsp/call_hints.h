// What the editor shows beside a call: the formal parameter each argument
// stands for (inlay hints, and signature help while the call is typed), and
// the labels the call's expansion placed under names of its own, suffixed
// ("spina" for the second "WAIT spin").
#pragma once

#include <string>
#include <vector>

#include "analysis.h"
#include "text_range.h"

namespace m30::lsp {

struct CallHint {
  Position at;
  std::string label;
  bool parameter = false;  // a formal's name before its argument; else the labels placed
};

// The hints on the document's lines [first_line, last_line].
std::vector<CallHint> call_hints(Analysis& a, std::size_t first_line, std::size_t last_line);

// The call a position stands in: the macro's signature ("INCR X Y"), its
// formal parameters, and the one whose argument the position is at.
struct CallSignature {
  std::string label;
  std::vector<std::string> parameters;
  std::size_t active = 0;
  long defined_at = 0;  // the line of the header, as the editor numbers lines
};
// false when the position is in no call (or on the macro's name).
bool signature_at(Analysis& a, const Position& p, CallSignature* out);

}  // namespace m30::lsp
