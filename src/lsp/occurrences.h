// Where one thing of the source is named: a macro (its header, its "mend"
// and its calls, in the source and in bodies), a label (where it is placed
// and where it is used) or a formal parameter (its header and its body).
// References, document highlights and rename all read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quick_fixes.h"
#include "source_tokens.h"

namespace m30::lsp {

struct Occurrence {
  Range range;
  bool declaration = false;  // where the thing is defined or placed
  bool literal = false;      // a parameter written as "#n"
};

// The occurrences of what the token names, in the order of the lines; empty
// for a token that names none of these things.
std::vector<Occurrence> occurrences(Analysis& a, const LineToken& token);

// A rename of what the token names to new_name: the edits, or why it cannot
// be done (error, with no edits).
struct Renaming {
  std::vector<TextEdit> edits;
  std::string error;
};
// Whether the token names a thing that can be renamed, and so the range to
// rename in place.
bool renamable(const LineToken& token, const Tables& t);
Renaming rename(Analysis& a, const LineToken& token, std::string_view new_name);

}  // namespace m30::lsp
