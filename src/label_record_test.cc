#include "label_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace m30 {
namespace {

// Every field reads back as written, across the byte counts of each number:
// lengths, lines and macros on either side of 2^7, 2^14 and 2^28, the top of
// 64 and 32 bits, and the empty name.
TEST(LabelRecord, FieldsReadBackAsWritten) {
  struct Case {
    std::size_t length;
    std::uint64_t line;
    std::uint32_t macro;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {127, 127, 127},
      {128, 128, 128},
      {300, (std::uint64_t{1} << 14) - 1, 1u << 14},
      {16384, std::uint64_t{1} << 28, UINT32_MAX},
      {5, UINT64_MAX, 0},  // a negative line, as the table keeps it
  };
  for (const Case& c : cases) {
    std::string name(c.length, 'n');
    if (!name.empty()) name.back() = 'Z';
    // Written into the middle of a buffer, so a size too small shows as a
    // changed guard byte.
    std::size_t size = label_record::size(name, c.line, c.macro);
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

TEST(LabelRecord, NumbersTakeSevenBitsAByte) {
  EXPECT_EQ(label_record::number_size(0), 1u);
  EXPECT_EQ(label_record::number_size(127), 1u);
  EXPECT_EQ(label_record::number_size(128), 2u);
  EXPECT_EQ(label_record::number_size((std::uint64_t{1} << 28) - 1), 4u);
  EXPECT_EQ(label_record::number_size(UINT64_MAX), 10u);
  // A short name placed by a program line: counter, length, name, line, macro.
  EXPECT_EQ(label_record::size("LOOP", 10, 0), 1u + 1 + 4 + 1 + 1);
}

}  // namespace
}  // namespace m30
