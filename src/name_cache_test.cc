#include "name_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace m30 {
namespace {

// What a lookup finds after "Loop" was remembered as entry 7.
TEST(NameCache, FindsANameAgainInAnyCaseAndNothingElse) {
  struct Case {
    const char* name;
    bool found;
  };
  NameCache cache;
  cache.remember(NameCache::key("Loop"), 7);
  for (Case c : {Case{"Loop", true}, Case{"LOOP", true}, Case{"loop", true}, Case{"Loo", false},
                 Case{"Loops", false}, Case{"L0op", false}, Case{"Lo{p", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    long entry = -5;
    EXPECT_EQ(cache.find(NameCache::key(c.name), &entry), c.found);
    if (c.found) {
      EXPECT_EQ(entry, 7);
    }
  }
}

// '[' and '{' differ by the case bit but are no letters: they stay apart, as
// do names that differ only in a byte past the eighth, or in a zero byte.
TEST(NameCache, KeepsNamesApartThatOnlyLookAlike) {
  NameCache cache;
  const std::string with_zero("AB\0", 3);
  cache.remember(NameCache::key("A["), 1);
  cache.remember(NameCache::key("ABCDEFGHIJKLMNOP"), 2);
  cache.remember(NameCache::key(with_zero), 3);
  long entry = 0;
  EXPECT_FALSE(cache.find(NameCache::key("A{"), &entry));
  EXPECT_FALSE(cache.find(NameCache::key("ABCDEFGHIJKLMNOQ"), &entry));
  EXPECT_FALSE(cache.find(NameCache::key("AB"), &entry));
  ASSERT_TRUE(cache.find(NameCache::key("abcdefghijklmnop"), &entry));
  EXPECT_EQ(entry, 2);
  ASSERT_TRUE(cache.find(NameCache::key(with_zero), &entry));
  EXPECT_EQ(entry, 3);
}

// A name longer than the cache keeps is never found; forget_all drops all.
TEST(NameCache, LongNamesAreNotKeptAndForgetAllDropsEverything) {
  NameCache cache;
  const std::string long_name(NameCache::kMaxName + 1, 'X');
  cache.remember(NameCache::key(long_name), 4);
  cache.remember(NameCache::key("INCR"), -1);
  long entry = 0;
  EXPECT_FALSE(cache.find(NameCache::key(long_name), &entry));
  ASSERT_TRUE(cache.find(NameCache::key("INCR"), &entry));
  EXPECT_EQ(entry, -1);  // a miss is remembered as well
  cache.forget_all();
  EXPECT_FALSE(cache.find(NameCache::key("INCR"), &entry));
}

}  // namespace
}  // namespace m30
