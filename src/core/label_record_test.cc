#include "label_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace m30 {
namespace {

// Every field reads back as written, on either side of where the length and
// the line take their longer form, and for the empty name.
TEST(LabelRecord, FieldsReadBackAsWritten) {
  struct Case {
    std::size_t length;
    std::uint64_t line;
    std::uint32_t macro;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {254, UINT32_MAX - 1, 254},
      {255, UINT32_MAX, 255},
      {256, std::uint64_t{UINT32_MAX} + 1, UINT32_MAX},
      {70000, 1, 2},
      {5, UINT64_MAX, 0},  // a negative line, as the table keeps it
  };
  for (const Case& c : cases) {
    std::string name(c.length, 'n');
    if (!name.empty()) name.back() = 'Z';
    // Written into the middle of a buffer, so a size too small shows as a
    // changed guard byte.
    std::size_t size = label_record::size(name, c.line);
    std::vector<char> buffer(size + 2, '#');
    label_record::write(buffer.data() + 1, 'a', name, c.line, c.macro);
    const char* record = buffer.data() + 1;
    SCOPED_TRACE(c.length);
    EXPECT_EQ(buffer.front(), '#');
    EXPECT_EQ(buffer.back(), '#');
    EXPECT_EQ(*record, 'a');
    EXPECT_EQ(label_record::name(record), name);
    label_record::Place place = label_record::place(record);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.macro, c.macro);
  }
}

TEST(LabelRecord, ShortFieldsTakeTenBytesBesideTheName) {
  EXPECT_EQ(label_record::size("LOOP", 10), 4u + 10);
  EXPECT_EQ(label_record::size("", UINT32_MAX - 1), 10u);
  EXPECT_EQ(label_record::size("", UINT32_MAX), 10u + 8);
  EXPECT_EQ(label_record::size(std::string(255, 'x'), 0), 255u + 10 + 8);
}

}  // namespace
}  // namespace m30
