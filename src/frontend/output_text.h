// The output text (file_buffer): the expanded source, built by appends only.
// It is held in fixed-size blocks, so it grows without ever copying what it
// already holds, and is written out block by block. It starts with the
// text's leading blank.
//
// Given a stream, the text goes out as it is made: each full block is written
// to the stream and used again, so the text never holds more than a block
// and its pages are touched once, whatever the text's length. A block is
// small enough to stay in the processor's cache while it is filled and
// written: 256 KiB, where 2 MiB blocks in large pages took 320 to 450 more
// page faults and 7 % more wall time at 10^6 lines by default (the same on
// one thread; README, benchmark section).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "block_heap.h"
#include "file_system.h"
#include "line_shapes.h"

namespace m30 {

class OutputText {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;

  // stream: where full blocks go (null: the whole text is kept). end: how
  // its lines end.
  explicit OutputText(ReplacementFile* stream = nullptr, LineEnd end = LineEnd::lf);

  void append_instruction(std::string_view mnemonic, std::string_view operand) {
    std::size_t n = instruction_line_size(mnemonic, operand) + line_end_extra(line_end_);
    if (n <= static_cast<std::size_t>(end_ - cursor_)) {
      cursor_ = write_instruction_line(cursor_, mnemonic, operand, kCopy, line_end_);
      return;
    }
    append_slow(mnemonic);
    append_slow(kOperandSeparator);
    append_slow(operand);
    append_slow(line_end_text(line_end_));
  }

  void append_label(std::string_view name) {
    std::size_t n = label_line_size(name) + line_end_extra(line_end_);
    if (n <= static_cast<std::size_t>(end_ - cursor_)) {
      cursor_ = write_label_line(cursor_, name, kCopy, line_end_);
      return;
    }
    append_slow(name);
    append_slow(kLabelEnd);
    append_slow(line_end_text(line_end_));
  }

  void append(std::string_view piece) {
    // One test on the fast path: end_ stands at the end of the last block.
    if (piece.size() <= static_cast<std::size_t>(end_ - cursor_)) {
      copy_piece(cursor_, piece.data(), piece.size());
      cursor_ += piece.size();
      return;
    }
    append_slow(piece);
  }

  // The text will not be written (the pass raised a diagnostic): what it
  // holds is dropped, nothing more is written, and every later append is
  // taken and ignored. Front ends call it at the first diagnostic, so a
  // source with errors holds no text however long it runs.
  void discard();
  bool discarded() const { return discarded_; }

  std::uint64_t size() const {
    return full_blocks_size_ + static_cast<std::uint64_t>(cursor_ - blocks_.back().get());
  }
  std::string_view block(std::size_t i) const;
  // Every block kept, in order, as views that stay valid until the next append.
  std::vector<std::string_view> blocks() const;

  // With a stream: writes what is not written yet. False when this or an
  // earlier write to the stream failed.
  bool flush_stream();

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

  static constexpr auto kCopy = [](char* to, const char* from, std::size_t n) {
    copy_piece(to, from, n);
  };
  void append_slow(std::string_view piece);
  void add_block();
  void write_full_block();

  std::vector<std::unique_ptr<char[], BlockRelease>> blocks_;
  char* cursor_ = nullptr;              // next free byte of the last block
  char* end_ = nullptr;                 // the end of the last block
  std::uint64_t full_blocks_size_ = 0;  // bytes in all blocks but the last, or written

  LineEnd line_end_;
  ReplacementFile* stream_;
  bool stream_failed_ = false;
  bool discarded_ = false;
};

}  // namespace m30
