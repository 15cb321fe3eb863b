// A document as the client holds it: its text, split into lines, and the
// conversion between a byte in a line and the client's "character" of a
// position (UTF-16 code units by default, or UTF-8 bytes when both sides
// agree on them at initialize).
#pragma once

#include <cstddef>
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
  // The memory held, in bytes.
  std::size_t bytes_held() const {
    return text_.capacity() + starts_.capacity() * sizeof(std::size_t);
  }

 private:
  std::string text_;
  std::vector<std::size_t> starts_;  // where each line starts in text_
};

// The character (in the encoding) at which byte offset byte of line stands.
std::size_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding);
// The byte offset at which character stands in line, at most line.size().
std::size_t byte_of(std::string_view line, std::size_t character, PositionEncoding encoding);

}  // namespace m30::lsp
