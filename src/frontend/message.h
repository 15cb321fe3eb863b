// One message of the command-line mode as editors and compile modes parse it,
// "FILE:LINE:COLUMN: error: TEXT [N]", and how it is shown: plain (the
// listing, the playground), or as gcc shows its diagnostics on a terminal,
// with the source line and a caret under the token, in colour. Pure: it
// prints nothing.
#pragma once

#include <string>
#include <string_view>

#include "origin.h"

namespace m30 {

enum class Severity { error, warning, note };

// Where a message points: a line of the file (1, 2, ...; 0 for the file as a
// whole) and the token's columns in it (0-based, as the pass counts them).
struct Place {
  long line = 0;
  Columns token{};
};

struct Message {
  Severity severity = Severity::error;
  Place place{};
  std::string text;
  // What ends the first line after a blank: "[12]", "[-Wlong-line]"; empty
  // for none.
  std::string tag{};
  // The text of the place's line, for the line and the caret under the
  // message; empty when it is not known (no line is shown then).
  std::string_view line_text{};
};

struct MessageStyle {
  bool caret = false;   // the source line and a caret under the token
  bool colour = false;  // gcc's SGR escapes: the location bold, the kind in its colour
};

// The message as lines, each ending in '\n': "FILE:LINE:COLUMN: KIND: TEXT
// TAG", or "FILE: KIND: TEXT TAG" for line 0, each control character of
// TEXT shown as '?'; with style.caret and a known text, then
//
//       6 | INCR a b
//         | ^~~~
//
// the line with its tabs expanded to every 8th column and each other control
// character shown as '?', and the caret under the token's first character,
// '~' under the rest.
std::string render(std::string_view file, const Message& m, MessageStyle style = {});

}  // namespace m30
