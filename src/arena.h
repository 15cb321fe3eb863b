// An arena for what the definitions record: texts and small arrays that live
// until the end of the run. Memory comes in large chunks and is never given
// back one piece at a time, so recording a body line costs no allocation of
// its own, and the pieces stay where they are.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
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
    char* to = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(to, text.data(), text.size());
    return {to, text.size()};
  }

  // Room for n values of a trivially copyable T, left as it is.
  template <class T>
  std::span<T> array(std::size_t n) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (n == 0) return {};
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return {static_cast<T*>(allocate(n * sizeof(T), alignof(T))), n};
  }

  std::size_t bytes_reserved() const { return reserved_; }

 private:
  void* allocate(std::size_t size, std::size_t align) {
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (chunks_.empty() || at + size > chunk_size_) {
      add_chunk(size + align);
      at = 0;
    }
    used_ = at + size;
    return chunks_.back().get() + at;
  }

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
