#include "text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace m30 {
namespace {

struct Count {
  int n = 0;
};

TEST(TextTable, InterningSharesOneIdForEqualTextsOnly) {
  Arena arena;
  TextTable<Count> texts(arena);
  EXPECT_EQ(texts.intern(""), kEmptyText);
  EXPECT_EQ(texts.add(""), kEmptyText);
  EXPECT_EQ(texts.text(kEmptyText), "");

  std::string load = "LOAD";  // a buffer that is reused, as the source line is
  TextId first = texts.intern(load);
  load = "load";
  TextId lower = texts.intern(load);
  load = "LOAD";
  EXPECT_EQ(texts.intern(load), first);
  EXPECT_NE(lower, first);  // equal only in case is not equal
  EXPECT_EQ(texts.text(first), "LOAD");
  EXPECT_EQ(texts.text(lower), "load");
  EXPECT_NE(texts.text(first).data(), load.data());  // a copy

  // add() never shares, and texts that share a cache slot stay apart.
  TextId own = texts.add("LOAD");
  EXPECT_NE(own, first);
  EXPECT_EQ(texts.intern("LOAD"), first);
  std::vector<TextId> ids;
  for (int i = 0; i < 3 * static_cast<int>(TextTable<Count>::kRecentTexts); ++i) {
    ids.push_back(texts.intern("#" + std::to_string(i)));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(texts.text(ids[i]), "#" + std::to_string(i));
  }

  // A note belongs to the id: every use of a shared id sees it.
  texts.note(first).n = 7;
  EXPECT_EQ(texts.note(texts.intern("LOAD")).n, 7);
  EXPECT_EQ(texts.note(own).n, 0);
}

// Texts stay where they were made, across many arena chunks and while the
// records of the texts grow.
TEST(TextTable, ViewsSurviveGrowth) {
  Arena arena;
  TextTable<Count> texts(arena);
  const std::string filler(79, 'x');
  std::vector<std::string_view> views;
  std::vector<TextId> ids;
  for (int i = 0; i < 100000; ++i) {
    std::string text = std::to_string(i) + filler.substr(0, static_cast<std::size_t>(i % 80));
    ids.push_back(texts.add(text));
    views.push_back(texts.text(ids.back()));
  }
  ASSERT_GT(arena.bytes_reserved(), 2 * Arena::kLargestChunk);
  EXPECT_EQ(texts.size(), ids.size() + 1);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string_view now = texts.text(ids[i]);
    EXPECT_EQ(now.data(), views[i].data());
    EXPECT_EQ(now, std::to_string(i) + filler.substr(0, i % 80));
  }
}

}  // namespace
}  // namespace m30
