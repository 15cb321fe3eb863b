#include "editable_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_text.h"

namespace m30::lsp {
namespace {

// An edit as a client sends it: a range by positions, and the new text.
struct Edit {
  std::size_t from_line, from_character, to_line, to_character;
  std::string text;
};

// What the edits make when each is made on a fresh copy of the whole text,
// its positions read from the text split anew.
std::string edited_from_scratch(std::string text, const std::vector<Edit>& edits,
                                PositionEncoding encoding) {
  for (const Edit& e : edits) {
    DocumentText lines(text);
    auto offset = [&](std::size_t line, std::size_t character) {
      if (line >= lines.line_count()) return text.size();
      return lines.line_start(line) + lines.byte_at(line, character, encoding);
    };
    std::size_t from = offset(e.from_line, e.from_character);
    std::size_t to = offset(e.to_line, e.to_character);
    if (to < from) std::swap(from, to);
    text.replace(from, to - from, e.text);
  }
  return text;
}

std::string edited(std::string text, const std::vector<Edit>& edits, PositionEncoding encoding) {
  EditableText editing(std::move(text));
  for (const Edit& e : edits) {
    std::size_t from = editing.offset(e.from_line, e.from_character, encoding);
    std::size_t to = editing.offset(e.to_line, e.to_character, encoding);
    editing.replace(from, to, e.text);
  }
  return editing.take();
}

TEST(EditableText, EditsMakeWhatTheyMakeOnTheWholeText) {
  const std::string source =
      "macro INCR X\nLOAD X\r\nmend INCR\n.code\n\xc3\xa9t\xc3\xa9: ; \xf0\x9f\x98\x80!\nSTOP";
  struct Case {
    std::string name;
    std::vector<Edit> edits;
  };
  const std::vector<Case> cases = {
      {"typing forward on a line", {{5, 0, 5, 0, "L"}, {5, 1, 5, 1, "O"}, {5, 2, 5, 2, "AD"}}},
      {"typing backward", {{1, 6, 1, 6, "1"}, {1, 5, 1, 5, "2"}, {0, 0, 0, 0, "3"}}},
      {"deleting across lines, then on both sides",
       {{0, 6, 2, 4, ""}, {0, 2, 0, 3, "\n\n"}, {3, 1, 3, 2, "xy\nz"}}},
      {"a range given end first", {{2, 4, 0, 6, "Q"}}},
      {"past the line's end, and past the last line",
       {{1, 99, 1, 99, "+"}, {40, 0, 40, 0, "\nEND\n"}, {3, 3, 60, 0, ""}}},
      // UTF-16: é is one unit, 😀 two; the position inside it stands after.
      {"wide characters", {{4, 1, 4, 2, "E"}, {4, 6, 4, 7, ""}, {4, 4, 4, 4, "_"}}},
      {"the whole text replaced by ranges",
       {{0, 0, 99, 0, ""}, {0, 0, 0, 0, "a\nb\n"}, {1, 0, 1, 1, "c"}}},
  };
  for (const Case& c : cases) {
    for (PositionEncoding e : {PositionEncoding::utf16, PositionEncoding::utf8}) {
      EXPECT_EQ(edited(source, c.edits, e), edited_from_scratch(source, c.edits, e)) << c.name;
    }
  }
  // Runs of random edits, near each other and far apart.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"", "a", "\n", "ab\ncd", "\r\n", "\xc3\xa9", "x\n\n"};
  for (int run = 0; run < 200; ++run) {
    std::vector<Edit> edits;
    for (int i = 0; i < 30; ++i) {
      auto line = [&] { return static_cast<std::size_t>(random() % 12); };
      auto character = [&] { return static_cast<std::size_t>(random() % 16); };
      edits.push_back({line(), character(), line(), character(), pieces[random() % pieces.size()]});
    }
    PositionEncoding e = run % 2 == 0 ? PositionEncoding::utf16 : PositionEncoding::utf8;
    ASSERT_EQ(edited(source, edits, e), edited_from_scratch(source, edits, e)) << "run " << run;
  }
}

}  // namespace
}  // namespace m30::lsp
