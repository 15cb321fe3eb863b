// A text that may grow without bound, kept for a pane within a fixed room:
// all of it while it fits, else its start and its end with a line between
// them that tells how much was left out. Appends cost the bytes appended;
// the room held never passes head + 2 * tail bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace m30::web {

class KeptText {
 public:
  KeptText(std::size_t head, std::size_t tail) : head_room_(head), tail_room_(tail) {}

  void append(std::string_view bytes);

  // The text, or its first head bytes up to the end of a line, the line
  // "[... N bytes left out ...]" and its last bytes from the start of a
  // line (up to tail of them).
  std::string text() const;

  bool cut() const { return left_out() > 0; }
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t left_out() const { return size_ - head_.size() - tail_.size(); }

  std::size_t head_room_;
  std::size_t tail_room_;
  std::string head_;  // the first bytes, up to head_room_
  std::string tail_;  // the last bytes after the head: up to 2 * tail_room_, trimmed in text()
  std::uint64_t size_ = 0;
};

}  // namespace m30::web
