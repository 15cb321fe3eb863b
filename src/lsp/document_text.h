// A document as the client holds it: its text, split into lines, and the
// conversions on a line between its bytes, the client's "character" of a
// position (UTF-16 code units by default, or UTF-8 bytes when both sides
// agree on them at initialize) and the pass's columns (the bytes the read
// takes, carriage returns left out).
//
// Each conversion takes a time bounded by a constant, whatever the length
// of the line: on a line that holds only ASCII and no carriage return the
// three are the same; on a longer line that holds either, the counts are
// kept every kStride bytes and a conversion counts on from the nearest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m30::lsp {

enum class PositionEncoding { utf16, utf8 };

class DocumentText {
 public:
  explicit DocumentText(std::string text = {});

  const std::string& text() const { return text_; }
  std::size_t line_count() const { return starts_.size(); }
  // Line i without its line end ("\n" or "\r\n"); empty past the last line.
  std::string_view line(std::size_t i) const;
  // Where line i starts in the text; the text's size past the last line.
  std::size_t line_start(std::size_t i) const {
    return i < starts_.size() ? starts_[i] : text_.size();
  }

  // On line i: the character (in the encoding) at which byte offset byte
  // stands, as character_of says.
  std::size_t character_at(std::size_t i, std::size_t byte, PositionEncoding encoding) const;
  // The byte offset at which character stands, as byte_of says.
  std::size_t byte_at(std::size_t i, std::size_t character, PositionEncoding encoding) const;
  // The byte at which a column of the read stands: the bytes the read
  // takes, carriage returns skipped; at most the line's size.
  std::size_t byte_of_column(std::size_t i, std::size_t column) const;
  // The column at which a byte stands: the bytes before it but carriage
  // returns.
  std::size_t column_of_byte(std::size_t i, std::size_t byte) const;

  // The memory held, in bytes.
  std::size_t bytes_held() const {
    return text_.capacity() + starts_.capacity() * sizeof(std::size_t) +
           marks_.capacity() * sizeof(Mark) + marked_.capacity() * sizeof(MarkedLine);
  }

  // Bytes between the counts kept on a line.
  static constexpr std::size_t kStride = 256;

 private:
  // The counts at a byte of a line where a UTF-8 sequence starts.
  struct Mark {
    std::uint32_t byte = 0;
    std::uint32_t column = 0;  // bytes before it but carriage returns
    std::uint32_t units = 0;   // UTF-16 code units before it
  };
  // A line with marks: its own are marks_[begin, end).
  struct MarkedLine {
    std::size_t line = 0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };

  // Keeps the counts along line i, as its length and bytes need.
  void mark(std::size_t i);
  // The marks of line i (none for a line without).
  const Mark* marks_begin(std::size_t i, const Mark** end) const;

  std::string text_;
  std::vector<std::size_t> starts_;  // where each line starts in text_
  std::vector<Mark> marks_;
  std::vector<MarkedLine> marked_;  // in the order of their lines
};

// The character (in the encoding) at which byte offset byte of line stands.
std::size_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding);
// The byte offset at which character stands in line, at most line.size().
std::size_t byte_of(std::string_view line, std::size_t character, PositionEncoding encoding);

}  // namespace m30::lsp
