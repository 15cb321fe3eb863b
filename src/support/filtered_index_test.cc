#include "filtered_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace m30 {
namespace {

// The filtered index finds what the plain index finds, after every add: the
// first entry of each name, names added again (in another letter case, too)
// keeping their first entry, whether they wait in the batch or went into
// the index, over enough names for the filter to double many times.
TEST(FilteredIndexTest, FindsWhatThePlainIndexFinds) {
  std::vector<std::string> names;
  auto name_of = [&names](long i) -> std::string_view {
    return names[static_cast<std::size_t>(i)];
  };
  FilteredIndex filtered(HashKey{1, 2});
  FirstIndex plain(HashKey{1, 2});
  std::uint64_t state = 7;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  };
  for (long i = 0; i < 20000; ++i) {
    // Mostly new names, now and then one met before, in upper case.
    std::string name = "L" + std::to_string(i);
    if (i > 0 && next() % 5 == 0) {
      name = names[next() % names.size()];
      for (char& c : name) c = fold_case(c);
    }
    names.push_back(name);
    filtered.add(filtered.key(name), i, name_of);
    plain.add(plain.key(name), i, name_of);
    for (int probe = 0; probe < 3; ++probe) {
      std::string asked = probe == 0   ? name
                          : probe == 1 ? names[next() % names.size()]
                                       : "M" + std::to_string(next());
      ASSERT_EQ(filtered.find(asked, name_of), plain.find(asked, name_of)) << asked << " at " << i;
    }
  }
}

}  // namespace
}  // namespace m30
