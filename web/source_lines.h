// Where each line of the source stands in the source as the page's editor
// holds it, so that a message naming line N can select that line. The
// messages name the lines of the file; the editor may count otherwise, as
// it takes a lone carriage return for a line break, which the pass drops.
#pragma once

#include <string_view>
#include <vector>

namespace m30::web {

// How the editor counts the characters of the source it shows.
struct EditorCount {
  // The source is shown as UTF-8, each character counted in UTF-16 code units
  // (as a browser counts the characters of a text); else each byte is one
  // character (a single-byte code page).
  bool utf8 = true;
  // A line end "\r\n" is one character (the editor keeps the source's CRLF
  // line ends as its own line breaks); else a carriage return is a character.
  bool crlf_as_one = false;
};

// The starts of the lines of the file the pass reads from source, as
// offsets into the source as the editor counts them, followed by the offset
// of the end of the source: line N runs from starts[N - 1] up to starts[N].
// A source without a line gives {length}. Read by the pass's own
// 79-character read, so a dropped carriage return, a NUL (the rest of its
// line skipped) and a Ctrl-Z (the end of the text) place the lines as the
// pass sees them; a line cut by the read is one line all the same.
std::vector<long> source_line_starts(std::string_view source, EditorCount count = {});

// The number of characters the text takes as the editor counts them.
long editor_length(std::string_view text, EditorCount count = {});

}  // namespace m30::web
