#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "block_heap.h"

namespace m30 {

char* allocate_block(std::size_t size, bool fill_soon) {
  std::size_t alignment = fill_soon ? kLargePage : alignof(std::max_align_t);
  if (size > static_cast<std::size_t>(-1) - alignment) throw std::bad_alloc();
  // aligned_alloc wants a whole number of alignments, and at least one.
  std::size_t rounded = size == 0 ? alignment : (size + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded);
  if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only advice: where large pages are off or used up, ordinary pages serve.
  if (fill_soon) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(block);
}

void release_block(char* block) {
  std::free(block);
}

}  // namespace m30
