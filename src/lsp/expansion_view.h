// The expansion view: the whole text a call expands to, or the whole output
// of the document as aa.yy would hold it, for the editor to show beside the
// source. Unlike a hover, nothing is cut short but by the analysis's own
// bounds.
#pragma once

#include <cstdint>
#include <string>

#include "analysis.h"
#include "text_range.h"

namespace m30::lsp {

struct ExpansionView {
  std::string title;
  std::string text;  // lines ended by line feeds
};

// What the call at the position expanded to: a call in the source, or the
// first call a body line made; false when the position is on no call.
bool expansion_view(Analysis& a, const Position& p, ExpansionView* out);

// The document's output as the command line would write it to aa.yy (with
// line feeds), made by a pass of its own within the limits; the errors
// counted, since with any the command line writes no aa.yy at all.
struct OutputView {
  ExpansionView view;
  std::uint64_t errors = 0;
};
OutputView output_view(const Analysis& a, const Limits& limits);

}  // namespace m30::lsp
