#include "text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace m30 {
namespace {

// The byte-by-byte rule that the word-wise comparison must match.
bool equal_bytewise(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

TEST(Text, FoldsEveryByteValueLikeTheBytewiseRule) {
  for (int c = 0; c < 256; ++c) {
    std::uint64_t word = 0x0101010101010101ull * static_cast<unsigned>(c);
    std::uint64_t folded = 0x0101010101010101ull * static_cast<unsigned char>(fold_case(char(c)));
    EXPECT_EQ(fold_word(word), folded) << "byte " << c;
  }
}

// A copy of the text in a heap block of exactly its size, so that a read past
// its end is caught by the address sanitizer.
struct ExactCopy {
  explicit ExactCopy(std::string_view text)
      : bytes(std::make_unique<char[]>(text.size())), view(bytes.get(), text.size()) {
    std::copy(text.begin(), text.end(), bytes.get());
  }
  std::unique_ptr<char[]> bytes;
  std::string_view view;
};

// Every length up to three words, with one byte of the second name changed
// to every value at every position: the comparison agrees with the bytewise
// rule, and names that compare equal hash alike.
TEST(Text, ComparesAndHashesLikeTheBytewiseRule) {
  const std::string base = "Loop_9zA@[`{~\x80\xe1Q#mend.code";
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string a = base.substr(0, n);
    for (std::size_t at = 0; at < n; ++at) {
      for (int c = 0; c < 256; ++c) {
        std::string b = a;
        b[at] = static_cast<char>(c);
        ExactCopy x(a), y(b);
        bool equal = equal_bytewise(a, b);
        ASSERT_EQ(equals_ignore_case(x.view, y.view), equal) << n << " " << at << " " << c;
        if (equal) {
          ASSERT_EQ(FoldedHash{}(x.view), FoldedHash{}(y.view));
        }
      }
    }
  }
  EXPECT_TRUE(equals_ignore_case("", ""));
  EXPECT_FALSE(equals_ignore_case("mend", "mendx"));
  EXPECT_EQ(FoldedHash{}("Mend"), FoldedHash{}("mEND"));
}

}  // namespace
}  // namespace m30
