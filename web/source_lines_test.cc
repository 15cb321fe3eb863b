#include "source_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m30::web {
namespace {

struct LinesCase {
  const char* what;
  std::string source;
  std::vector<long> starts;
  EditorCount count = {};
};

TEST(SourceLineStarts, PlaceTheLinesOfTheFileAsThePassReadsThem) {
  const std::string cut(100, 'x');
  const std::string exact(79, 'x');
  const std::vector<LinesCase> cases = {
      {"no text", "", {0}},
      {"lines", "a\nbb\nccc\n", {0, 2, 5, 9}},
      {"no line feed at the end", "a\nbb", {0, 2, 4}},
      {"a blank line", "a\n\nb\n", {0, 2, 3, 5}},
      // A long line is one line of the file, however the read cuts it.
      {"a line cut by the read", cut + "\ny\n", {0, 101, 103}},
      {"a line of 79 characters", exact + "\nz\n", {0, 80, 82}},
      // Carriage returns are dropped but stand in the editor's text.
      {"carriage returns", "a\r\nb\r\n", {0, 3, 6}},
      {"a carriage return inside a line", "a\rb\nc\n", {0, 4, 6}},
      // A NUL ends its line's text; the rest of the physical line is skipped.
      {"a NUL", std::string("ab\0cd\nef\n", 9), {0, 6, 9}},
      {"a NUL after a cut", exact + std::string("\0q\nr\n", 5), {0, 82, 84}},
      // Ctrl-Z ends the text; the last line runs to the end of the source.
      {"Ctrl-Z",
       "a\n\x1A"
       "b\n",
       {0, 5}},
      // Offsets count UTF-16 units: one for e-acute (2 bytes), two for an
      // emoji (4 bytes).
      {"characters beyond ASCII", "\xC3\xA9\n\xF0\x9F\x98\x80\nx", {0, 2, 5, 6}},
      // A source in a single-byte code page: each byte one character.
      {"one character a byte", "\xE9\xE9\n\xF0\x9F\nx", {0, 3, 6, 7}, {.utf8 = false}},
      // The editor keeps CRLF as its line break: one character, while a lone
      // carriage return still is one.
      {"CRLF as one", "ab\r\nc\rd\r\ne", {0, 3, 7, 8}, {.crlf_as_one = true}},
      {"CRLF as one, a code page", "\xE9\r\n\xE9", {0, 2, 3}, {.utf8 = false, .crlf_as_one = true}},
  };
  for (const LinesCase& c : cases) {
    EXPECT_EQ(source_line_starts(c.source, c.count), c.starts) << c.what;
  }
}

TEST(EditorLength, CountsCharactersAsTheEditorDoes) {
  EXPECT_EQ(editor_length(""), 0);
  EXPECT_EQ(editor_length("abc"), 3);
  EXPECT_EQ(editor_length("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4);  // e-acute, euro, emoji
  EXPECT_EQ(editor_length("\xC3\xA9\xE2\x82\xAC", {.utf8 = false}), 5);
  EXPECT_EQ(editor_length("a\r\n\r", {.crlf_as_one = true}), 3);
}

}  // namespace
}  // namespace m30::web
