#include "tables.h"

#include <gtest/gtest.h>

namespace m30 {
namespace {

// Defines macros by name, as the definition header does.
void define(Tables& t, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    begin_macro(t);
    set_macro_name(t, name);
  }
}

TEST(Tables, MacroLookupsAndTheirHitIndexes) {
  Tables t;
  EXPECT_EQ(search_mnt(t, "INCR"), 0);
  EXPECT_EQ(check_for_macro_def(t, "INCR"), 0);

  define(t, {"INCR", "SWAP", "incr"});  // the third repeats the first
  EXPECT_EQ(search_mnt(t, "Incr"), 1);
  EXPECT_EQ(t.mnt_count, 1);  // the first of two entries of that name
  EXPECT_EQ(search_mnt(t, "NONE"), 0);
  EXPECT_EQ(t.mnt_count, 4);  // one past mnt_index

  // check_for_macro_def leaves out the most recent entry.
  define(t, {"LAST"});
  EXPECT_EQ(search_mnt(t, "LAST"), 1);
  EXPECT_EQ(check_for_macro_def(t, "LAST"), 0);
  EXPECT_EQ(check_for_macro_def(t, "swap"), 1);
  EXPECT_EQ(t.counter, 2);
}

TEST(Tables, NodeLookupSeesMacrosDefinedLater) {
  Tables t;
  MDT_ENTRY node = get_node(t);
  node->mneumonic = "LATER";
  define(t, {"FIRST"});
  EXPECT_EQ(search_mnt(t, *node), 0);
  define(t, {"later"});
  EXPECT_EQ(search_mnt(t, *node), 1);
  EXPECT_EQ(t.mnt_count, 2);
}

TEST(Tables, KeywordsInAnyCase) {
  Tables t;
  for (const char* word : {"load", "Load", "LOAD", "end", "DB"}) {
    EXPECT_EQ(check_for_keywords(t, word), 1) << word;
  }
  EXPECT_EQ(check_for_keywords(t, "LOADX"), 0);
  EXPECT_EQ(t.counter, 19);
}

TEST(Tables, PositionalIndexOfTheMacroBeingDefined) {
  Tables t;
  define(t, {"OLD"});
  add_parameter(t, "X");
  define(t, {"NEW"});
  add_parameter(t, "A");
  add_parameter(t, "L");
  add_parameter(t, "a");  // a repeated name resolves to the first
  EXPECT_EQ(search_mnt_for_positional_index(t, "l"), 2);
  EXPECT_EQ(search_mnt_for_positional_index(t, "A"), 1);
  EXPECT_EQ(search_mnt_for_positional_index(t, "X"), 0);  // the earlier macro's
}

TEST(Tables, LabelTable) {
  Tables t;
  EXPECT_EQ(search_label_table(t, "BACK"), 0);
  EXPECT_EQ(t.label_index, 1);
  add_label(t, "BACK", 0);
  EXPECT_EQ(search_label_table(t, "back"), 1);
  EXPECT_EQ(t.label_entry[1].used, 0x60);

  // The empty label always yields 0, also once one has been stored.
  add_label(t, "", 0);
  EXPECT_EQ(search_label_table(t, ""), 0);
  EXPECT_EQ(t.label_index, 0);
  EXPECT_EQ(t.no_of_labels, 3);
}

TEST(Tables, ManyLabelsKeepTheirFirstEntries) {
  Tables t;
  for (int i = 0; i < 5000; ++i) add_label(t, std::string("L").append(std::to_string(i)), 0);
  add_label(t, "l123", 1);
  EXPECT_EQ(search_label_table(t, "L123"), 124);
  EXPECT_EQ(search_label_table(t, "L4999"), 5000);
  EXPECT_EQ(search_label_table(t, "L5000"), 0);
}

}  // namespace
}  // namespace m30
