// The output text (file_buffer): the expanded source, built by appends only.
// It is held in large fixed-size blocks, so it grows without ever copying
// what it already holds, and is written out block by block. Every block after
// the first is backed by large pages, since it is bound to fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "block_heap.h"

namespace m30 {

class OutputText {
 public:
  static constexpr std::size_t kBlockSize = kLargePage;

  // limit: the most bytes the text may hold; an append past it is a runaway
  // expansion (FatalStop expansion_too_large).
  explicit OutputText(std::uint64_t limit);

  void append(std::string_view piece) {
    // One test on the fast path: end_ stands at the end of the last block, or
    // at the limit when that comes first.
    if (piece.size() <= static_cast<std::size_t>(end_ - cursor_)) {
      copy_piece(cursor_, piece.data(), piece.size());
      cursor_ += piece.size();
      return;
    }
    append_slow(piece);
  }

  // Appends head, then tail, then a line feed: the end of most output lines,
  // with a single test for room.
  void append_line(std::string_view head, std::string_view tail) {
    std::size_t n = head.size() + tail.size() + 1;
    if (n <= static_cast<std::size_t>(end_ - cursor_)) {
      copy_piece(cursor_, head.data(), head.size());
      copy_piece(cursor_ + head.size(), tail.data(), tail.size());
      cursor_[n - 1] = '\n';
      cursor_ += n;
      return;
    }
    append_slow(head);
    append_slow(tail);
    append_slow("\n");
  }

  std::uint64_t size() const {
    return full_blocks_size_ + static_cast<std::uint64_t>(cursor_ - blocks_.back().get());
  }
  std::size_t block_count() const { return blocks_.size(); }
  std::string_view block(std::size_t i) const;

  // The whole text in one string (tests and small outputs only).
  std::string str() const;

 private:
  // Most pieces are a few bytes long (a mnemonic, an operand, a line end):
  // they are copied inline, with two fixed-size moves that may overlap, and
  // only longer ones go to memcpy. Nothing outside [from, from + n) is read
  // and nothing outside [to, to + n) is written.
  static void copy_piece(char* to, const char* from, std::size_t n) {
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      move_word<std::uint64_t>(to, from);
      move_word<std::uint64_t>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      move_word<std::uint32_t>(to, from);
      move_word<std::uint32_t>(to + n - 4, from + n - 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  template <class Word>
  static void move_word(char* to, const char* from) {
    Word word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
  }

  void append_slow(std::string_view piece);
  void add_block(bool fill_soon);

  std::vector<std::unique_ptr<char[], BlockRelease>> blocks_;
  char* cursor_ = nullptr;              // next free byte of the last block
  char* end_ = nullptr;                 // where the fast path must stop in the last block
  std::uint64_t full_blocks_size_ = 0;  // bytes in all blocks but the last
  std::uint64_t limit_;
};

}  // namespace m30
