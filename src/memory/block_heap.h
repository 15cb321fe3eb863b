// Large blocks of memory from the platform's heap: the output text, the
// label table and the hash arrays, which grow large on large sources.
#pragma once

#include <cstddef>
#include <new>

namespace m30 {

// Alignment and size that let the platform back a block with large pages.
constexpr std::size_t kLargePage = std::size_t{1} << 21;

// A block of size bytes, throwing std::bad_alloc when there is none. With
// fill_soon the block is about to be written from end to end, so it is
// aligned to kLargePage and the platform is asked to back it with large
// pages: that costs one page fault per 2 MiB instead of one per 4 KiB.
// Without it the block takes ordinary pages, touched only as they are used.
char* allocate_block(std::size_t size, bool fill_soon);

// Gives back a block from allocate_block.
void release_block(char* block);

// Frees blocks with release_block (for std::unique_ptr).
struct BlockRelease {
  void operator()(char* block) const { release_block(block); }
};

// A std::allocator for containers that fill what they allocate at once (a
// hash array that is cleared when it grows): arrays of kLargePage and more
// take large pages.
template <class T>
struct FilledBlockAllocator {
  using value_type = T;

  FilledBlockAllocator() = default;
  template <class U>
  FilledBlockAllocator(const FilledBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    std::size_t size = n * sizeof(T);
    return reinterpret_cast<T*>(allocate_block(size, size >= kLargePage));
  }
  void deallocate(T* p, std::size_t) { release_block(reinterpret_cast<char*>(p)); }

  template <class U>
  bool operator==(const FilledBlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace m30
