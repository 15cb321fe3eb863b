#include "name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m30 {
namespace {

// Every name added passes, in any letter case; that is all a lookup behind
// the filter relies on.
TEST(NameFilterTest, PassesEveryNameAddedInAnyCase) {
  NameFilter filter;
  const std::vector<std::string> added = {"INCR",
                                          "swap",
                                          "Add2",
                                          "x",
                                          "",
                                          "LOOP:",
                                          "a_very_long_macro_name_indeed",
                                          std::string(300, 'q'),
                                          "[",
                                          "\xc1z"};
  for (const std::string& name : added) filter.add(name);
  for (std::string name : added) {
    EXPECT_TRUE(filter.may_hold(name)) << name;
    for (char& c : name)
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
    EXPECT_TRUE(filter.may_hold(name)) << name;
  }
}

// The first tokens of plain lines are told from the macros of a usual source:
// what the filter is for. Bytes that fold only as letters do are kept apart.
TEST(NameFilterTest, KeepsOtherNamesOut) {
  NameFilter filter;
  for (const char* name : {"INCR", "DECR", "ADD2", "COPY", "SWAP", "LOOP", "REPEAT", "[A"}) {
    filter.add(name);
  }
  for (const char* other : {"LOAD", "STORE", "ADD", "JMP", "JZ", "P12:", "", "READ", "{A", "{a"}) {
    EXPECT_FALSE(filter.may_hold(other)) << other;
  }
}

}  // namespace
}  // namespace m30
