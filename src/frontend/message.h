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

// "error", "warning" or "note", as messages and documents name a severity.
std::string_view severity_word(Severity s);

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

// What COLUMN counts (-fdiagnostics-column-unit): bytes, a tab as one; or,
// as gcc does by default, the columns the line takes on a terminal: a tab
// to the next tab stop, a character of several bytes as one column, a wide
// one (CJK, fullwidth) as two.
enum class ColumnUnit { byte, display };

inline constexpr int kDefaultTabStop = 8;
inline constexpr int kMostTabStop = 100;

struct MessageStyle {
  bool caret = false;   // the source line and a caret under the token
  bool colour = false;  // gcc's SGR escapes: the location bold, the kind in its colour
  ColumnUnit unit = ColumnUnit::byte;
  // The tab stops of the display columns and of the line under the message.
  int tab_stop = kDefaultTabStop;
};

// The display column (from 0) of byte `byte` of line: tabs to every
// tab_stop-th column, UTF-8 sequences as one column, wide characters as two.
// A byte past the line's end counts one column each past it.
long display_column(std::string_view line, long byte, int tab_stop = kDefaultTabStop);

// The message as lines, each ending in '\n': "FILE:LINE:COLUMN: KIND: TEXT
// TAG", or "FILE: KIND: TEXT TAG" for line 0, COLUMN in style.unit (in
// bytes when the line's text is not known), each control character of TEXT
// shown as '?'; with style.caret and a known text, then
//
//       6 | INCR a b
//         | ^~~~
//
// the line with its tabs expanded to every tab_stop-th column and each other control
// character shown as '?', and the caret under the token's first character,
// '~' under the rest.
std::string render(std::string_view file, const Message& m, MessageStyle style = {});

// The column render prints for the message (from 1), 0 when it names no
// line.
long printed_column(const Message& m, MessageStyle style = {});

}  // namespace m30
