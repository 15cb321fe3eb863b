// Where each line the pass reads stands in the source as the page's editor
// holds it, so that a message naming line N can select that line. The pass
// reads lines of at most 79 characters and drops carriage returns, so its
// line N is the editor's line N only until the first long line.
#pragma once

#include <string_view>
#include <vector>

namespace m30::web {

// The starts of the lines the pass reads from source, as offsets into the
// source counted in UTF-16 code units (as a browser counts the characters of
// a text), followed by the offset of the end of the source: the pass's line
// N runs from starts[N - 1] up to starts[N]. A source without a line gives
// {length}. Read by the pass's own 79-character read, so a cut line, a
// dropped carriage return, a NUL (the rest of its line skipped) and a Ctrl-Z
// (the end of the text) place the lines as the pass sees them.
std::vector<long> source_line_starts(std::string_view source);

// The number of UTF-16 code units the UTF-8 text takes.
long utf16_length(std::string_view utf8);

}  // namespace m30::web
