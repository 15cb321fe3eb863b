#include "stable_array.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace m30
