#include "output_text.h"

#include <gtest/gtest.h>

namespace m30 {
namespace {

TEST(OutputText, StartsWithTheBlankAndAppendsAcrossBlocks) {
  OutputText text;
  std::string expected(kTextStart);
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

// Both line shapes, also where a line straddles the end of a block.
TEST(OutputText, LineShapesAcrossABlockEnd) {
  OutputText text;
  std::string expected(kTextStart);
  std::string long_operand(OutputText::kBlockSize / 2 + 3, 'o');
  for (int i = 0; i < 5; ++i) {
    text.append_instruction("LOAD", long_operand);
    text.append_label("L1");
    text.append_instruction("STOP", "");
    expected += "LOAD\t\t" + long_operand + "\nL1:\nSTOP\t\t\n";
  }
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text.str() == expected);
}

}  // namespace
}  // namespace m30
