#include "short_key.h"

#include <gtest/gtest.h>

#include <string>

namespace m30 {
namespace {

struct Pair {
  std::string a;
  std::string b;
  bool same;
};

// Keys are equal exactly when the names compare equal ignoring the case of
// ASCII letters: over the lengths that meet the 8-byte split, bytes that
// differ only in bit 0x20 without being letters, and a trailing NUL.
TEST(ShortKeyTest, EqualExactlyWhenNamesCompareEqual) {
  const Pair pairs[] = {
      {"loop", "LOOP", true},
      {"Add2", "aDD2", true},
      {"", "", true},
      {"abcdefgh", "ABCDEFGH", true},
      {"abcdefghi", "ABCDEFGHI", true},
      {"fifteen_bytes_x", "FIFTEEN_BYTES_X", true},
      {"[a", "{a", false},
      {"@", "`", false},
      {"a", std::string("a\0", 2), false},
      {"abcdefgh", std::string("abcdefgh\0", 9), false},
      {"LOAD", "LOOP", false},
      {"abcdefgh1", "abcdefgh2", false},
      {"\xc1", "\xe1", false},
  };
  for (const Pair& p : pairs) {
    ShortKey a, b;
    ASSERT_TRUE(ShortKey::of(p.a, &a));
    ASSERT_TRUE(ShortKey::of(p.b, &b));
    EXPECT_EQ(a == b, p.same) << p.a << " / " << p.b;
    EXPECT_EQ(equals_ignore_case(p.a, p.b), p.same) << p.a << " / " << p.b;
  }
}

TEST(ShortKeyTest, RefusesNamesOfSixteenBytesOrMore) {
  ShortKey k;
  EXPECT_TRUE(ShortKey::of(std::string(15, 'x'), &k));
  EXPECT_FALSE(ShortKey::of(std::string(16, 'x'), &k));
}

}  // namespace
}  // namespace m30
