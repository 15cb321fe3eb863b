// The texts of the source lines a message may point at after they were
// read: each line a definition recorded (its header, its body lines, its
// "mend"), so that a message about a body line replayed later can show the
// line under it. The line being read is the caller's (CurrentLine).
//
// A recorded line costs its characters and 8 bytes. What is kept is bounded:
// past kMostBytes characters or kMostLines lines, later lines are shown
// without their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m30 {

class SourceTexts {
 public:
  static constexpr std::size_t kMostBytes = std::size_t{8} << 20;
  static constexpr std::size_t kMostLines = std::size_t{1} << 20;

  // The line of the file `line` (as read so far) was recorded by a
  // definition. Lines come in the order they are read; the same line again
  // (a second piece of a cut line) replaces the text kept for it.
  void record(long line, std::string_view text);

  // The text kept for the line, or empty.
  std::string_view text_of(long line) const;

 private:
  struct Kept {
    std::uint32_t line;
    std::uint32_t start;  // in text_; the text runs to the next one's start
  };
  std::string text_;
  std::vector<Kept> kept_;
};

}  // namespace m30
