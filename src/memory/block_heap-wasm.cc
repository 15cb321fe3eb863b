// The memory layer of the playground's module: blocks from the module's own
// heap. WebAssembly memory has no large pages, so a block is not aligned to
// one; aligning it would only leave gaps in a heap that cannot give them
// back, and a large output would run out of memory well before its bound.
#include <cstdlib>
#include <new>

#include "block_heap.h"

namespace m30 {

char* allocate_block(std::size_t size, bool /*fill_soon*/) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<char*>(block);
}

void release_block(char* block) {
  std::free(block);
}

}  // namespace m30
