#include "tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace m30 {
namespace {

// A line read whole from a file of short lines: the count is the file's.
SourceLine at(long n) {
  return {.line_no = n, .physical_line = n};
}

// Defines macros by name, as the definition header does.
void define(Tables& t, std::initializer_list<const char*> names) {
  for (const char* name : names) set_macro_name(t, begin_macro(t, at(1)), name);
}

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

// The lookup of a replayed node's mnemonic is kept with its text, for every
// node that shares the text; a miss is looked up again once a macro is added.
TEST(Tables, NodeLookupSeesMacrosDefinedLater) {
  Tables t;
  macro_def_table& node = node_at(t, get_node(t, at(1)));
  set_node_texts(t, node, NodeKind::instruction, "LATER", std::span<const std::string_view>());
  define(t, {"FIRST"});
  EXPECT_EQ(search_mnt(t, node), nullptr);
  macro_def_table& again = node_at(t, get_node(t, at(2)));
  set_node_texts(t, again, NodeKind::instruction, "LATER", std::span<const std::string_view>());
  EXPECT_EQ(search_mnt(t, again), nullptr);
  define(t, {"later"});
  EXPECT_EQ(index_of(search_mnt(t, node)), 2);
  define(t, {"LATER"});  // a second entry of the name: the first stays found
  EXPECT_EQ(index_of(search_mnt(t, again)), 2);
  EXPECT_EQ(index_of(search_mnt(t, node)), 2);
}

std::vector<std::string_view> texts_of(const Tables& t, std::span<const TextId> ids) {
  std::vector<std::string_view> texts;
  for (TextId id : ids) texts.push_back(t.text(id));
  return texts;
}

// A body's nodes follow each other in the table; each keeps all its operand
// slots, in order, and what its replay needs.
TEST(Tables, NodesKeepTheirSlotsInTableOrder) {
  Tables t;
  NodeIndex call = get_node(t, at(3));
  std::string_view arguments[] = {"#2", "V", "", "#1"};
  set_node_texts(t, node_at(t, call), NodeKind::call, "SUM", arguments);
  NodeIndex load = get_node(t, at(4));
  std::string_view operand_1[] = {"#1"};
  set_node_texts(t, node_at(t, load), NodeKind::instruction, "LOAD", operand_1);
  NodeIndex mend = get_node(t, at(5));
  MNT& macro = begin_macro(t, at(2));
  set_macro_name(t, macro, "SUMS");
  TextId closing[] = {macro.name};
  set_node_texts(t, node_at(t, mend), NodeKind::instruction, "Mend", closing);

  EXPECT_EQ(next_node(t, kNoNode), call);  // the head comes first
  EXPECT_EQ(next_node(t, call), load);
  EXPECT_EQ(next_node(t, load), mend);
  EXPECT_EQ(next_node(t, mend), kNoNode);

  const macro_def_table& c = node_at(t, call);
  EXPECT_EQ(mneumonic(t, c), "SUM");
  EXPECT_EQ(texts_of(t, operand_slots(t, c)), (std::vector<std::string_view>{"#2", "V", "", "#1"}));
  EXPECT_EQ(operand(t, c), "#2");
  EXPECT_EQ(c.replay_reference, 2);
  EXPECT_EQ(c.line_no, 3u);
  const macro_def_table& l = node_at(t, load);
  EXPECT_EQ(texts_of(t, operand_slots(t, l)), (std::vector<std::string_view>{"#1"}));
  EXPECT_EQ(l.operand, operand_slots(t, c)[3]);  // one text for both
  EXPECT_EQ(l.kind, NodeKind::instruction);
  EXPECT_EQ(c.kind, NodeKind::call);
  const macro_def_table& m = node_at(t, mend);
  EXPECT_EQ(m.kind, NodeKind::mend);  // whatever kind the line was given
  EXPECT_EQ(operand(t, m), "SUMS");

  // Line numbers past 32 bits are kept as the last one (where a long holds
  // them: not on Windows, where it has 32 bits).
  if constexpr (std::numeric_limits<long>::max() > UINT32_MAX) {
    const long past = static_cast<long>(std::int64_t{0x1'0000'0005});
    EXPECT_EQ(node_at(t, get_node(t, at(past))).line_no, UINT32_MAX);
    EXPECT_EQ(begin_macro(t, at(past)).line_no, UINT32_MAX);
  }
}

// The recorded lines of a source whose long lines the 79-character read cut:
// each lies where the file has it, a later piece of a line at its column.
TEST(Tables, PlaceOfRecordedLines) {
  Tables t;
  NodeIndex before = get_node(t, at(2));
  // Line 4 of the file is read as lines 4 to 6 (3 pieces), line 5 as 7.
  NodeIndex piece = get_node(t, {.line_no = 5, .physical_line = 4, .first_column = 79});
  NodeIndex after = get_node(t, {.line_no = 7, .physical_line = 5});
  MNT& later = begin_macro(t, {.line_no = 9, .physical_line = 7});
  auto place = [](SourceLine l) {
    return std::vector<long>{l.line_no, l.physical_line, l.first_column};
  };
  EXPECT_EQ(place(place_of(t, node_at(t, before))), (std::vector<long>{2, 2, 0}));
  EXPECT_EQ(place(place_of(t, node_at(t, piece))), (std::vector<long>{5, 4, 79}));
  EXPECT_EQ(place(place_of(t, node_at(t, after))), (std::vector<long>{7, 5, 0}));
  EXPECT_EQ(place(place_of(t, later)), (std::vector<long>{9, 7, 0}));
}

TEST(Tables, MacroEntriesKeepNameAndParameters) {
  Tables t;
  MNT& macro = begin_macro(t, at(7));
  set_macro_name(t, macro, "Swap");
  std::string_view names[] = {"A", "B"};
  set_parameters(t, macro, names);
  EXPECT_EQ(macro_name(t, macro), "Swap");
  EXPECT_EQ(macro.no_of_parameters, 2);
  EXPECT_EQ(texts_of(t, parameters(t, macro)), (std::vector<std::string_view>{"A", "B"}));
  EXPECT_EQ(macro.line_no, 7u);
  EXPECT_EQ(macro.pointer_to_mdt, kNoNode);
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
  MNT& old_macro = begin_macro(t, at(1));
  std::string_view x[] = {"X"};
  set_parameters(t, old_macro, x);
  MNT& new_macro = begin_macro(t, at(2));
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
  EXPECT_EQ(found->label_name(), "BACK");
  EXPECT_EQ(found->line_no(), 3);
  EXPECT_EQ(found->used(), 0x60);

  // The empty label is never found, also once one has been stored.
  add_label(t, "", 4, nullptr);
  EXPECT_EQ(search_label_table(t, ""), nullptr);
  EXPECT_EQ(t.no_of_labels, 3);
}

// What an entry gives back: the name (also one longer than a source line,
// which suffixes given one after another make), the line (also past 32 bits
// where long has them), the placing macro and the suffix counter.
TEST(Tables, LabelEntriesKeepWhatTheyWereGiven) {
  Tables t;
  define(t, {"FIRST", "SECOND"});
  const MNT* second = &macro_at(t, 2);
  const std::string long_name = std::string(200, 'x') + "END";
  const long far_line = std::numeric_limits<long>::max();
  add_label(t, "HERE", 7, second);
  add_label(t, long_name, far_line, nullptr);

  LABEL_ENTRY* here = search_label_table(t, "here");
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(here->line_no(), 7);
  EXPECT_EQ(placing_macro(t, *here), second);
  EXPECT_EQ(here->used(), LABEL_ENTRY::kUnused);
  EXPECT_EQ(here->next_suffix(), 'a');
  EXPECT_EQ(here->next_suffix(), 'b');
  EXPECT_EQ(search_label_table(t, "HERE")->used(), 'b');
  EXPECT_EQ(here->label_name(), "HERE");  // the counter is no part of the name

  const LABEL_ENTRY* long_label = search_label_table(t, long_name);
  ASSERT_NE(long_label, nullptr);
  EXPECT_EQ(long_label->label_name(), long_name);
  EXPECT_EQ(long_label->line_no(), far_line);
  EXPECT_EQ(placing_macro(t, *long_label), nullptr);
}

TEST(Tables, ManyLabelsKeepTheirFirstEntries) {
  Tables t;
  for (int i = 0; i < 5000; ++i) add_label(t, "L" + std::to_string(i), i, nullptr);
  add_label(t, "l123", 9999, nullptr);
  EXPECT_EQ(search_label_table(t, "L123")->line_no(), 123);
  EXPECT_EQ(search_label_table(t, "L4999")->line_no(), 4999);
  EXPECT_EQ(search_label_table(t, "L5000"), nullptr);
}

}  // namespace
}  // namespace m30
