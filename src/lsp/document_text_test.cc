#include "document_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m30::lsp {
namespace {

// The column of a byte and the byte of a column, counted from the line's
// start: what the counts kept along a long line must give.
std::size_t plain_column_of_byte(std::string_view line, std::size_t byte) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < byte && i < line.size(); ++i) column += line[i] != '\r' ? 1 : 0;
  return column;
}

std::size_t plain_byte_of_column(std::string_view line, std::size_t column) {
  std::size_t i = 0;
  for (std::size_t counted = 0; i < line.size() && counted < column; ++i) {
    if (line[i] != '\r') ++counted;
  }
  return i;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(DocumentText, ConversionsOnLongLinesCountAsFromTheLineStart) {
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"ASCII alone", std::string(1000, 'a')},
      {"short, with a return", "ab\r\rcd\xc3\xa9"},
      {"two-byte letters", repeated("\xc3\xa9t\xc3\xa9 ", 150)},
      {"beyond the plane", repeated("x\xf0\x9f\x98\x80", 200)},
      {"returns, in runs", repeated("ab\r\r\rc", 200)},
      {"returns on a stride's edge", std::string(255, 'a') + "\r\r" + std::string(600, 'b')},
      {"a sequence across a stride's edge", std::string(255, 'a') + repeated("\xe2\x82\xac", 200)},
      {"stray and cut sequences",
       repeated("\x80\xbf", 100) + repeated("\xe2\x82", 100) + "\xf0\r\r" + std::string(300, 'z')},
  };
  for (const auto& [name, line] : lines) {
    // Between other lines, with a CR LF end.
    DocumentText text("first\n" + line + "\r\nlast");
    ASSERT_EQ(text.line(1), line) << name;
    for (std::size_t i = 0; i <= line.size() + 2; ++i) {
      for (PositionEncoding e : {PositionEncoding::utf16, PositionEncoding::utf8}) {
        ASSERT_EQ(text.character_at(1, i, e), character_of(line, i, e)) << name << ", byte " << i;
        ASSERT_EQ(text.byte_at(1, i, e), byte_of(line, i, e)) << name << ", character " << i;
      }
      ASSERT_EQ(text.column_of_byte(1, i), plain_column_of_byte(line, i)) << name << ", byte " << i;
      ASSERT_EQ(text.byte_of_column(1, i), plain_byte_of_column(line, i))
          << name << ", column " << i;
    }
  }
}

TEST(DocumentText, CountsUnitsAndColumns) {
  // é: two bytes, one unit; 😀: four bytes, two units; a return: no column.
  DocumentText text("\xc3\xa9\xf0\x9f\x98\x80z\n\ra\r\n");
  EXPECT_EQ(text.character_at(0, 6, PositionEncoding::utf16), 3u);
  EXPECT_EQ(text.character_at(0, 6, PositionEncoding::utf8), 6u);
  EXPECT_EQ(text.byte_at(0, 3, PositionEncoding::utf16), 6u);
  EXPECT_EQ(text.byte_at(0, 99, PositionEncoding::utf16), 7u);
  EXPECT_EQ(text.byte_of_column(1, 1), 2u);
  EXPECT_EQ(text.column_of_byte(1, 2), 1u);
  EXPECT_EQ(text.line_start(1), 8u);
  EXPECT_EQ(text.line_start(9), text.text().size());
}

}  // namespace
}  // namespace m30::lsp
