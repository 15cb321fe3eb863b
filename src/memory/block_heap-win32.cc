#include <malloc.h>

#include <cstddef>
#include <new>

#include "block_heap.h"

namespace m30 {

// Large pages need a privilege ordinary users do not hold on Windows, so a
// block to be filled soon is only aligned for them; ordinary pages back it.
char* allocate_block(std::size_t size, bool fill_soon) {
  std::size_t alignment = fill_soon ? kLargePage : alignof(std::max_align_t);
  if (size > static_cast<std::size_t>(-1) - alignment) throw std::bad_alloc();
  void* block = _aligned_malloc(size == 0 ? alignment : size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<char*>(block);
}

void release_block(char* block) {
  _aligned_free(block);
}

}  // namespace m30
