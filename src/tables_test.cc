/*
 * Apart from the keyword test, each test builds its own Tables, adds macros, nodes or labels
 * through the update functions and compares what the searches return, by position or source line,
 * with the first entry of the name. Repeats that differ only in case, names added after a lookup
 * and the empty label are the edge cases.
 */
#include "tables.h"

#include <gtest/gtest.h>

#include <string>

namespace m30 {
namespace {

// Defines macros by name, as the definition header does.
void define(Tables& t, std::initializer_list<const char*> names) {
  for (const char* name : names) set_macro_name(t, begin_macro(t, 1), name);
}

// Turns a missing macro into 0, a position no real macro has, so a failed search shows up as a
// wrong number and not as a null dereference.
long index_of(const MNT* macro) {
  return macro != nullptr ? macro->index : 0;
}

TEST(Tables, MacroLookupsFindTheFirstEntryOfAName) {
  Tables t;
  EXPECT_EQ(search_mnt(t, "INCR"), nullptr);
  EXPECT_EQ(check_for_macro_def(t, "INCR"), nullptr);

  define(t, {"INCR", "SWAP", "incr"});  // the third repeats the first
  EXPECT_EQ(index_of(search_mnt(t, "Incr")), 1);
  EXPECT_EQ(search_mnt(t, "NONE"), nullptr);

  // check_for_macro_def leaves out the most recent entry.
  define(t, {"LAST"});
  EXPECT_EQ(index_of(search_mnt(t, "LAST")), 4);
  EXPECT_EQ(check_for_macro_def(t, "LAST"), nullptr);
  EXPECT_EQ(index_of(check_for_macro_def(t, "swap")), 2);
}

TEST(Tables, NodeLookupSeesMacrosDefinedLater) {
  Tables t;
  MDT_ENTRY node = get_node(t, 1);
  set_node_texts(t, *node, "LATER", {});
  define(t, {"FIRST"});
  // The miss is stamped with mnt_index 1; the next define raises it to 2, so the second search
  // looks again.
  EXPECT_EQ(search_mnt(t, *node), nullptr);
  define(t, {"later"});
  EXPECT_EQ(index_of(search_mnt(t, *node)), 2);
}

TEST(Tables, KeywordsInAnyCase) {
  for (const char* word : {"load", "Load", "LOAD", "end", "DB"}) {
    EXPECT_TRUE(check_for_keywords(word)) << word;
  }
  EXPECT_FALSE(check_for_keywords("LOADX"));
  EXPECT_FALSE(check_for_keywords(""));
}

TEST(Tables, PositionalIndexOfTheMacroBeingDefined) {
  Tables t;
  MNT& old_macro = begin_macro(t, 1);
  std::string_view x[] = {"X"};
  set_parameters(t, old_macro, x);
  MNT& new_macro = begin_macro(t, 2);
  std::string_view names[] = {"A", "L", "a"};  // a repeated name resolves to the first
  set_parameters(t, new_macro, names);
  EXPECT_EQ(search_mnt_for_positional_index(t, "l"), 2);
  EXPECT_EQ(search_mnt_for_positional_index(t, "A"), 1);
  EXPECT_EQ(search_mnt_for_positional_index(t, "X"), 0);  // the earlier macro's
}

TEST(Tables, LabelTable) {
  Tables t;
  EXPECT_EQ(search_label_table(t, "BACK"), nullptr);
  add_label(t, "BACK", 3, nullptr);
  const LABEL_ENTRY* found = search_label_table(t, "back");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->label_name, "BACK");
  EXPECT_EQ(found->line_no, 3);
  EXPECT_EQ(found->used, 0x60);

  // The empty label is never found, also once one has been stored.
  add_label(t, "", 4, nullptr);
  // This label sits in entry 2, but the index still leads the empty name to entry 0.
  EXPECT_EQ(search_label_table(t, ""), nullptr);
  EXPECT_EQ(t.no_of_labels, 3);
}

TEST(Tables, ManyLabelsKeepTheirFirstEntries) {
  Tables t;
  for (int i = 0; i < 5000; ++i) add_label(t, "L" + std::to_string(i), i, nullptr);
  add_label(t, "l123", 9999, nullptr);
  EXPECT_EQ(search_label_table(t, "L123")->line_no, 123);
  EXPECT_EQ(search_label_table(t, "L4999")->line_no, 4999);
  EXPECT_EQ(search_label_table(t, "L5000"), nullptr);
}

}  // namespace
}  // namespace m30
