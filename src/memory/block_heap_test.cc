#include "block_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>

namespace m30 {
namespace {

TEST(BlockHeap, AlignsLargeBlocksAndRefusesImpossibleSizes) {
  std::unique_ptr<char[], BlockRelease> large(allocate_block(3 * kLargePage + 1, true));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.get()) % kLargePage, 0u);
  large[3 * kLargePage] = 'x';  // the last byte asked for is there

  std::unique_ptr<char[], BlockRelease> empty(allocate_block(0, false));
  EXPECT_NE(empty.get(), nullptr);

  EXPECT_THROW(allocate_block(static_cast<std::size_t>(-1), false), std::bad_alloc);
  EXPECT_THROW(allocate_block(static_cast<std::size_t>(-1) - kLargePage / 2, true), std::bad_alloc);
}

}  // namespace
}  // namespace m30
