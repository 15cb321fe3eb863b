#include "output_text.h"

#include <gtest/gtest.h>

#include "fatal.h"

namespace m30 {
namespace {

TEST(OutputText, AppendsAcrossBlocks) {
  OutputText text(std::uint64_t{1} << 32);
  std::string expected;
  std::string piece(OutputText::kBlockSize / 3 + 7, 'x');
  for (int i = 0; i < 7; ++i) {
    piece[0] = static_cast<char>('a' + i);
    text.append(piece);
    expected += piece;
  }
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(text.block_count(), 3u);
  EXPECT_EQ(text.str(), expected);
}

TEST(OutputText, StopsAtItsLimit) {
  OutputText text(10);
  text.append("0123456789");
  try {
    text.append("x");
    FAIL() << "appended past the limit";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.kind, FatalKind::expansion_too_large);
  }
  EXPECT_EQ(text.str(), "0123456789");
}

}  // namespace
}  // namespace m30
