// A list of texts kept in one string, each followed by a NUL: what the page
// is handed in one piece and splits again. No text of the pass holds a NUL
// (the 79-character read skips the rest of a line at one), nor does a
// sentence or message made from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m30::web {

class TextList {
 public:
  // Starts a text; what is appended after it belongs to it until the next
  // start or the end (end_text).
  void add(std::string_view text) {
    bytes_.append(text);
    end_text();
  }
  void append(std::string_view piece) { bytes_.append(piece); }
  void end_text() {
    bytes_.push_back('\0');
    ++size_;
  }

  std::size_t size() const { return size_; }
  // The texts, each ending in a NUL.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t size_ = 0;
};

}  // namespace m30::web
