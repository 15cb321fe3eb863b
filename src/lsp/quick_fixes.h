// Quick fixes: the edits that mend a diagnostic where only one mending
// makes sense. Each is made with its diagnostic, from what the pass told of
// it, and kept with the analysis; the code actions a client asks for are
// those of the diagnostics in the range it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error_30.h"
#include "source_map.h"
#include "text_range.h"
#include "warning.h"

namespace m30::lsp {

struct TextEdit {
  Range range;
  std::string text;
};

struct QuickFix {
  Range at;             // the diagnostic's range
  std::string message;  // and its message, as the analysis made it
  std::string title;
  std::vector<TextEdit> edits;
};

// The fix of a diagnostic on a line of the source, if it has one: words
// after a label (3), a "mend" that names another macro or none (4), words
// after "mend NAME" (5).
std::vector<QuickFix> fixes_of(const Diagnostic& d, const SourceMap& map, const Range& at,
                               const std::string& message);
// The fix of a warning: "did you mean" (unknown-mnemonic), a comment copied
// as an operand put on a line of its own (comment-operand), the missing
// "mend NAME" added at the end (open-definition).
std::vector<QuickFix> fixes_of(const Warning& w, const SourceMap& map, const Range& at,
                               const std::string& message);
// "mend NAME" on a line of its own before pass line `before`, for a
// definition that runs into the next header.
QuickFix add_mend_before(const SourceMap& map, long before, std::string_view macro, const Range& at,
                         const std::string& message);

}  // namespace m30::lsp
