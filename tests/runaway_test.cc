// Runaway expansion is bounded: output that would pass 1 GiB, a replay of
// more than 2^28 body lines that writes nothing, and a label placed over and
// over after its suffixes ran out, all end in the fatal stop
// "EXPANSION TOO LARGE" with status 2 and no aa.yy.

#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace m30_test {
namespace {

const std::string kEcho = prompt_and_echo("P");
const std::string kTooLarge = "\n EXPANSION TOO LARGE...\n EXITING";

// Macros M0 .. M<levels>: M0's body is `body0`, each higher one calls the one
// below eight times; the source then calls the top one.
std::string chain(int levels, const std::string& body0) {
  std::string source = "macro M0 P\n" + body0 + "mend M0\n";
  for (int k = 1; k <= levels; ++k) {
    std::string name = std::string("M") += std::to_string(k);
    source += "macro " + name + " P\n";
    for (int i = 0; i < 8; ++i) (source += "M") += std::to_string(k - 1) + " P\n";
    source += "mend " + name + "\n";
  }
  return source + ".code\nM" + std::to_string(levels) + " V\n";
}

void expect_too_large(const std::string& source) {
  TempDir dir;
  dir.write("P.asm", source);
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output, kEcho + kTooLarge);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm");
}

TEST(Runaway, OutputPastOneGibibyte) {
  expect_too_large(chain(10, "LOAD P\n"));
}

TEST(Runaway, EmptyExpansionsWithoutEnd) {
  expect_too_large(chain(11, ""));
}

// M0 places its label; each higher macro calls the one below ten times, so
// the one call of M9 would place a billion labels of one name. Past the 26
// suffixes each placement is a diagnostic and no new table entry.
TEST(Runaway, OneLabelPlacedWithoutEnd) {
  std::string source = "macro M0 lab\nlab:\nmend M0\n";
  for (int k = 1; k <= 9; ++k) {
    source += "macro M" + std::to_string(k) + " lab\n";
    for (int i = 0; i < 10; ++i) source += "M" + std::to_string(k - 1) + " lab\n";
    source += "mend M" + std::to_string(k) + "\n";
  }
  source += ".code\nM9 spot\n";
  TempDir dir;
  dir.write("P.asm", source);
  RunResult run = run_program(dir, "P\n");
  ASSERT_GE(run.output.size(), kTooLarge.size());
  EXPECT_EQ(run.output.substr(run.output.size() - kTooLarge.size()), kTooLarge);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm");
}

}  // namespace
}  // namespace m30_test
