#include "crlf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace m30 {
namespace {

// Converts with to_crlf into room of exactly twice the text, followed by a
// guard that must stay untouched.
std::string converted(const std::string& text) {
  constexpr char kGuard = '\x5A';
  std::vector<char> room(2 * text.size() + 64, kGuard);
  std::size_t length = to_crlf(text, room.data());
  for (std::size_t i = 2 * text.size(); i < room.size(); ++i) {
    EXPECT_EQ(room[i], kGuard) << "wrote past the room at " << i;
  }
  return std::string(room.data(), length);
}

// The bytewise conversion, the reference for the fast one.
std::string bytewise(const std::string& text) {
  std::vector<char> out(2 * text.size());
  return std::string(out.data(), to_crlf_bytewise(text, out.data()));
}

TEST(Crlf, ConvertsFixedCases) {
  const std::string cases[] = {
      "",
      "\n",
      "LOAD\t\tX\n",
      std::string(16, '\n'),
      std::string(40, '\n'),
      "\r\n already\r\n",
      std::string(15, 'a') + "\n" + std::string(16, 'b') + "\n\n",
      std::string("\0\n\xff\n", 4),
      std::string(255, 'x') + "\n",
      std::string(300, '\n'),
  };
  for (const std::string& text : cases) EXPECT_EQ(converted(text), bytewise(text));
  EXPECT_EQ(bytewise("LOAD\t\tX\n"), "LOAD\t\tX\r\n");
  EXPECT_EQ(bytewise("\r\n\n"), "\r\r\n\r\n");
  EXPECT_EQ(bytewise(""), "");
}

TEST(Crlf, MatchesTheBytewiseCopyOnRandomTexts) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    std::size_t length = next() % 600;  // short texts are copied byte by byte, long ones not
    unsigned density = 1 + next() % 8;  // one byte in density is a line feed
    std::string text(length, ' ');
    for (char& c : text) c = next() % density == 0 ? '\n' : static_cast<char>('A' + next() % 26);
    ASSERT_EQ(converted(text), bytewise(text)) << "text: " << text;
  }
}

}  // namespace
}  // namespace m30
