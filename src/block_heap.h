// Large blocks of memory for the output text, from the platform's heap.
#pragma once

#include <cstddef>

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

}  // namespace m30
