// An arena for the texts that the tables record (definitions and labels),
// which live until the end of the run. Memory comes in large chunks and is
// never given back one piece at a time, so recording a text costs no
// allocation of its own, and the texts stay where they are.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "block_heap.h"

namespace m30 {

class Arena {
 public:
  static constexpr std::size_t kFirstChunk = std::size_t{1} << 12;
  static constexpr std::size_t kLargestChunk = kLargePage;

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A copy of text in the arena (the empty view for an empty text).
  std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    char* to = allocate(text.size());
    std::memcpy(to, text.data(), text.size());
    return {to, text.size()};
  }

  // Room for size bytes (at least 1), uninitialised and unaligned, which
  // stay where they are as long as the arena.
  char* allocate(std::size_t size) {
    if (chunks_.empty() || size > chunk_size_ - used_) add_chunk(size);
    char* at = chunks_.back().get() + used_;
    used_ += size;
    return at;
  }

  std::size_t bytes_reserved() const { return reserved_; }

 private:
  // Chunks double up to kLargestChunk, so a small run stays small; a piece
  // larger than that gets a chunk of its own size.
  void add_chunk(std::size_t at_least) {
    std::size_t size = chunks_.empty() ? kFirstChunk : chunk_size_;
    if (!chunks_.empty() && size < kLargestChunk) size *= 2;
    if (size < at_least) size = at_least;
    chunks_.reserve(chunks_.size() + 1);
    chunks_.emplace_back(allocate_block(size, size >= kLargePage));
    chunk_size_ = size;
    used_ = 0;
    reserved_ += size;
  }

  std::vector<std::unique_ptr<char[], BlockRelease>> chunks_;
  std::size_t chunk_size_ = 0;
  std::size_t used_ = 0;
  std::size_t reserved_ = 0;
};

}  // namespace m30
