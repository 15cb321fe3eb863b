#include "first_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace m30 {
namespace {

// 2^16 distinct names of 16 bytes, each byte one of the pair: names that the
// case-insensitive comparison keeps apart, but that a hash clearing bit 0x20
// of every byte would put in one bucket.
std::vector<std::string> names_from(char a, char b) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < 65536; ++i) {
    std::string name(16, a);
    for (int bit = 0; bit < 16; ++bit) {
      if (i >> bit & 1) name[static_cast<std::size_t>(bit)] = b;
    }
    names.push_back(std::move(name));
  }
  return names;
}

// Byte pairs that differ only in bit 0x20 and are no pair of letters.
const char kPairs[][2] = {{'[', '{'},  {'@', '`'}, {'_', '\x7f'}, {']', '}'},
                          {'\\', '|'}, {'^', '~'}, {'\x10', '0'}, {'\xc1', '\xe1'}};

TEST(FirstIndex, NamesThatDifferInBit0x20KeepProbesShort) {
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(testing::Message() << "bytes " << int(static_cast<unsigned char>(pair[0]))
                                    << " and " << int(static_cast<unsigned char>(pair[1])));
    std::vector<std::string> names = names_from(pair[0], pair[1]);
    auto name_of = [&](long i) { return std::string_view(names[static_cast<std::size_t>(i)]); };
    FirstIndex index(HashKey{0x9e3779b97f4a7c15ull, 0xd1b54a32d192ed03ull});
    for (std::size_t i = 0; i < names.size(); ++i)
      index.add(names[i], static_cast<long>(i), name_of);
    // At half load a uniform hash gives runs of a few dozen slots; one bucket
    // for all would give a run of 65,536.
    EXPECT_LE(index.longest_probe(), 128u);
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(index.find(names[i], name_of), static_cast<long>(i)) << i;
    }
  }
}

// The same holds under this run's own key, whatever it is.
TEST(FirstIndex, ProbesStayShortUnderTheRunKey) {
  std::vector<std::string> names = names_from('[', '{');
  auto name_of = [&](long i) { return std::string_view(names[static_cast<std::size_t>(i)]); };
  FirstIndex index;
  for (std::size_t i = 0; i < names.size(); ++i) index.add(names[i], static_cast<long>(i), name_of);
  EXPECT_LE(index.longest_probe(), 256u);
}

// The first entry of a name is the one found, in any letter case; a later
// entry of the same name, or a name that differs in a non-letter, never takes
// its place.
TEST(FirstIndex, FindsTheFirstEntryOfAName) {
  const std::vector<std::string> names = {"", "loop", "LOOP", "Loop[", "loop{", "lOoP", "x"};
  auto name_of = [&](long i) { return std::string_view(names[static_cast<std::size_t>(i)]); };
  FirstIndex index;
  EXPECT_EQ(index.find("loop", name_of), -1);
  EXPECT_EQ(index.longest_probe(), 0u);
  for (std::size_t i = 1; i < names.size(); ++i) index.add(names[i], static_cast<long>(i), name_of);
  EXPECT_EQ(index.find("Loop", name_of), 1);
  EXPECT_EQ(index.find("LOOP[", name_of), 3);
  EXPECT_EQ(index.find("LOOP{", name_of), 4);
  EXPECT_EQ(index.find("X", name_of), 6);
  EXPECT_EQ(index.find("loo", name_of), -1);
  EXPECT_EQ(index.find("loop_", name_of), -1);
  index.clear();
  EXPECT_EQ(index.find("loop", name_of), -1);
}

}  // namespace
}  // namespace m30
