#include "folded_hash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace m30 {
namespace {

// The reference rule: the C locale's upper-case mapping, which touches only
// the ASCII letters.
bool equal_in_c_locale(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

constexpr HashKey kKey{0x0123456789abcdefull, 0xfedcba9876543210ull};

// Every length up to three words, with one byte of the second name changed
// to every value at every position: the comparison agrees with the reference
// rule, and the hash folds exactly what the comparison folds: names hash
// alike when they compare equal and apart when they do not ('[' and '{',
// '@' and '`', '_' and DEL differ only in the bit a letter's case is in).
TEST(FoldedHash, ComparesAndHashesLikeTheCLocale) {
  const FoldedHash hash(kKey);
  const std::string base = "Loop_9zA@[`{~\x80\xe1Q#mend.code";
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string a = base.substr(0, n);
    for (std::size_t at = 0; at < n; ++at) {
      for (int c = 0; c < 256; ++c) {
        std::string b = a;
        b[at] = static_cast<char>(c);
        bool equal = equal_in_c_locale(a, b);
        ASSERT_EQ(equals_ignore_case(a, b), equal) << n << " " << at << " " << c;
        ASSERT_EQ(hash(a) == hash(b), equal) << n << " " << at << " " << c;
      }
    }
  }
  EXPECT_TRUE(equals_ignore_case("", ""));
  EXPECT_FALSE(equals_ignore_case("mend", "mendx"));
  EXPECT_EQ(hash("Mend"), hash("mEND"));
}

// Names that differ only in their length, across the length at which the
// hash changes its way (16 bytes), all hash apart: zero bytes pad a short
// name's words, so its length must count.
TEST(FoldedHash, LengthsOfZeroBytesHashApart) {
  const FoldedHash hash(kKey);
  for (std::size_t a = 0; a <= 24; ++a) {
    for (std::size_t b = a + 1; b <= 24; ++b) {
      ASSERT_NE(hash(std::string(a, '\0')), hash(std::string(b, '\0'))) << a << " " << b;
    }
  }
}

// The key decides the hash: a source that does not know it cannot tell which
// names collide.
TEST(FoldedHash, HashDependsOnTheKey) {
  const FoldedHash hash(kKey);
  const FoldedHash other(HashKey{kKey.k0 + 1, kKey.k1});
  EXPECT_NE(hash("LOOP"), other("LOOP"));
  EXPECT_NE(hash(""), other(""));
}

}  // namespace
}  // namespace m30
