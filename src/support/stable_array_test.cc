#include "stable_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace m30 {
namespace {

// Across several chunks, every element stays where it was made and keeps its
// value; the long strings would leak under the sanitizer build if the array
// did not destroy its elements.
TEST(StableArray, ElementsNeverMoveAcrossChunks) {
  using Array = StableArray<std::string>;
  const std::size_t n = 2 * Array::kPerChunk + 5;
  Array array(1);
  EXPECT_EQ(array[0], "");
  std::vector<const std::string*> where;
  for (std::size_t i = 1; i < n; ++i) {
    std::string& s = array.emplace_back();
    s = "a name longer than the short-string buffer " + std::to_string(i);
    where.push_back(&s);
  }
  ASSERT_EQ(array.size(), n);
  const Array& view = array;
  for (std::size_t i = 1; i < n; ++i) {
    EXPECT_EQ(&view[i], where[i - 1]);
    EXPECT_EQ(view[i], "a name longer than the short-string buffer " + std::to_string(i));
  }
}

// A run lies side by side in one chunk, also where the chunk it would start
// in has too little room left; the elements before it keep their values.
TEST(StableArray, RunsNeverStraddleAChunk) {
  using Array = StableArray<std::uint32_t>;
  Array array;
  for (std::size_t i = 0; i + 3 < Array::kPerChunk; ++i) array.emplace_back() = 1;
  std::size_t fits = array.append_run(3);  // exactly the rest of the chunk
  EXPECT_EQ(fits, Array::kPerChunk - 3);
  array.emplace_back() = 2;
  std::size_t before = array.size();
  array.emplace_back() = 3;
  // Too long for what is left of the second chunk: it starts the third.
  for (std::size_t i = array.size(); i + 2 < 2 * Array::kPerChunk; ++i) array.emplace_back();
  std::size_t moved = array.append_run(5);
  EXPECT_EQ(moved, 2 * Array::kPerChunk);
  std::span<std::uint32_t> run = array.run(moved, 5);
  for (std::size_t i = 0; i < run.size(); ++i) {
    EXPECT_EQ(&run[i], &array[moved + i]);
    EXPECT_EQ(run[i], 0u);
    run[i] = static_cast<std::uint32_t>(10 + i);
  }
  EXPECT_EQ(array[moved + 4], 14u);
  EXPECT_EQ(array[before], 3u);
  EXPECT_EQ(array[fits - 1], 1u);
  EXPECT_EQ(array.append_run(0), array.size());
  EXPECT_TRUE(array.run(array.size(), 0).empty());
  EXPECT_THROW(array.append_run(Array::kPerChunk + 1), std::bad_alloc);
}

}  // namespace
}  // namespace m30
