/*
 * Fills the head first, then lets the tail slide over whatever follows, and joins the two only
 * when the text is asked for.
 */
#include "kept_text.h"

#include <algorithm>

namespace m30::web {

void KeptText::append(std::string_view bytes) {
  size_ += bytes.size();
  if (tail_.empty() && head_.size() < head_room_) {
    std::size_t n = std::min(head_room_ - head_.size(), bytes.size());
    head_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  // A piece that fills the tail's room replaces all it held: with room 4, "abcdef" leaves "cdef".
  if (bytes.size() >= tail_room_) {
    tail_.assign(bytes.substr(bytes.size() - tail_room_));
    return;
  }
  tail_.append(bytes);
  // Trimmed only once it holds twice its room, so each byte is moved once.
  if (tail_.size() > 2 * tail_room_) tail_.erase(0, tail_.size() - tail_room_);
}

std::string KeptText::text() const {
  if (!cut()) return head_ + tail_;
  std::string_view head = head_;
  head = head.substr(0, head.rfind('\n') + 1);  // npos + 1 is 0: no whole line
  std::string_view tail = tail_;
  if (tail.size() > tail_room_) tail.remove_prefix(tail.size() - tail_room_);
  // The tail's first line goes even if whole, since nothing here tells whether its start was cut.
  std::size_t line = tail.find('\n');
  tail.remove_prefix(line == std::string_view::npos ? tail.size() : line + 1);
  // Counted from the shortened views, so the partial lines dropped above are included.
  std::uint64_t left = size_ - head.size() - tail.size();
  std::string all(head);
  all.append("[... ").append(std::to_string(left)).append(" bytes left out ...]\n");
  all.append(tail);
  return all;
}

}  // namespace m30::web
