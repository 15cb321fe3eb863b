/*
 * Checks that a fitting text comes back unchanged and a longer one as whole lines, whatever the
 * size of the pieces.
 */
#include "kept_text.h"

#include <gtest/gtest.h>

#include <string>

namespace m30::web {
namespace {

TEST(KeptText, KeepsATextThatFitsWhole) {
  KeptText kept(8, 4);
  // The third piece straddles: "ef" fills the head's 8 bytes and its line feed opens the tail.
  for (std::string_view piece : {"ab\n", "cd\n", "ef\n", "g"}) kept.append(piece);
  EXPECT_FALSE(kept.cut());
  EXPECT_EQ(kept.text(), "ab\ncd\nef\ng");
  EXPECT_EQ(kept.size(), 10u);
}

// Its start and its end in whole lines, and the count of what is between.
TEST(KeptText, KeepsTheStartAndTheEndOfALongerOne) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
  // Steps 1 and 7 append to the tail and trim it; 64 and 5000 replace it outright.
  for (std::size_t step : {1, 7, 64, 5000}) {
    KeptText kept(20, 16);
    for (std::size_t at = 0; at < text.size(); at += step) kept.append(text.substr(at, step));
    EXPECT_TRUE(kept.cut()) << step;
    EXPECT_EQ(kept.size(), text.size()) << step;
    std::size_t left =
        text.size() - std::string("line 0\nline 1\n").size() - std::string("line 999\n").size();
    EXPECT_EQ(kept.text(),
              "line 0\nline 1\n[... " + std::to_string(left) + " bytes left out ...]\nline 999\n")
        << step;
  }
}

}  // namespace
}  // namespace m30::web
