// An array that only grows at its end and never moves its elements, so
// references to them stay valid (a label name that a stack frame views).
// Elements live in chunks of kLargePage bytes; every chunk after the first is
// backed by large pages, as the array grows large only on large sources.
// Elements appended as one run lie side by side, so a span can view them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "block_heap.h"

namespace m30 {

template <class T>
class StableArray {
 public:
  static constexpr std::size_t kPerChunk = kLargePage / sizeof(T);
  static_assert(kPerChunk > 0, "an element is larger than a chunk");
  static_assert(alignof(T) <= alignof(std::max_align_t));

  StableArray() = default;
  explicit StableArray(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) emplace_back();
  }
  StableArray(const StableArray&) = delete;
  StableArray& operator=(const StableArray&) = delete;
  ~StableArray() {
    for (std::size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
  }

  std::size_t size() const { return size_; }

  T& operator[](std::size_t i) { return *std::launder(reinterpret_cast<T*>(address(i))); }
  const T& operator[](std::size_t i) const {
    return *std::launder(reinterpret_cast<const T*>(address(i)));
  }

  // A new element at the end, value-initialised.
  T& emplace_back() {
    if (size_ == chunks_.size() * kPerChunk) {
      // Room in the chunk list first, so a failed allocation leaks nothing.
      chunks_.reserve(chunks_.size() + 1);
      chunks_.emplace_back(allocate_block(kLargePage, !chunks_.empty()));
    }
    T* element = new (address(size_)) T();
    ++size_;
    return *element;
  }

  // n new elements at the end, value-initialised, side by side in one chunk;
  // returns the index of the first (size() for n = 0). When they do not fit
  // in the rest of the last chunk, that rest is filled with unused elements
  // first. A run longer than a chunk is std::bad_alloc.
  std::size_t append_run(std::size_t n) {
    if (n > kPerChunk) throw std::bad_alloc();
    std::size_t in_chunk = size_ % kPerChunk;
    if (n > 0 && in_chunk != 0 && in_chunk + n > kPerChunk) {
      while (size_ % kPerChunk != 0) emplace_back();
    }
    std::size_t first = size_;
    for (std::size_t i = 0; i < n; ++i) emplace_back();
    return first;
  }

  // The n elements from first on, which append_run made as one run.
  std::span<T> run(std::size_t first, std::size_t n) {
    if (n == 0) return {};
    return {&(*this)[first], n};
  }
  std::span<const T> run(std::size_t first, std::size_t n) const {
    if (n == 0) return {};
    return {&(*this)[first], n};
  }

 private:
  char* address(std::size_t i) const {
    return chunks_[i / kPerChunk].get() + (i % kPerChunk) * sizeof(T);
  }

  std::vector<std::unique_ptr<char[], BlockRelease>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace m30
