// Runaway expansion is bounded: output that would pass 1 GiB, a replay of
// more than 2^28 body lines that writes nothing, and a label placed over and
// over after its suffixes ran out, all end in the fatal stop
// "EXPANSION TOO LARGE" with status 2 and no aa.yy. What a run writes beside
// the text (standard error) and holds (the label table, the text for
// standard output) stays small or within the bound.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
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

// M0 places its label, M1 .. M9 each call the one below ten times: a
// billion placements of one name, all but the first 27 of them diagnostics.
const std::string kLabelPlacedOverAndOver = [] {
  std::string source = "macro M0 lab\nlab:\nmend M0\n";
  for (int k = 1; k <= 9; ++k) {
    source += "macro M" + std::to_string(k) + " lab\n";
    for (int i = 0; i < 10; ++i) source += "M" + std::to_string(k - 1) + " lab\n";
    source += "mend M" + std::to_string(k) + "\n";
  }
  return source + ".code\nM9 spot\n";
}();

// The command line shows the first 50 of those diagnostics, then says how
// many more there were when the runaway stop came.
TEST(Runaway, StandardErrorStaysShort) {
  TempDir dir;
  dir.write("P.asm", kLabelPlacedOverAndOver);
  RunResult run = run_program(dir, "", {"-o", "/dev/null", "P"});
  EXPECT_EQ(run.status, 2);
  // Each error comes with its line and caret and a note for each call it is
  // in; the first line of each is counted.
  const std::string kError =
      "P.asm:2:1: error: label 'spot' cannot be placed again: 'spot' and 'spota' to 'spotz' are "
      "all taken [16]\n";
  const std::string kLeftOut = " more errors not shown (--max-errors=50)\n";
  std::size_t left_out = run.error.find(kLeftOut);
  ASSERT_NE(left_out, std::string::npos) << run.error.substr(0, 2000);
  std::string shown = run.error.substr(0, left_out);
  int errors = 0;
  for (std::size_t at = shown.find(kError); at != std::string::npos;
       at = shown.find(kError, at + 1)) {
    ++errors;
  }
  EXPECT_EQ(errors, 50);
  EXPECT_TRUE(shown.starts_with(kError));
  EXPECT_EQ(shown.rfind("\nP.asm: note: "), shown.rfind('\n'));
  std::string rest = run.error.substr(left_out + kLeftOut.size());
  EXPECT_TRUE(
      rest.starts_with("P.asm:113:1: error: expansion of 'M9' too large: more than "
                       "268435456 lines replayed from macro bodies [19]\n"))
      << rest;
  EXPECT_LT(run.error.size(), 64u << 10);
  EXPECT_EQ(dir.listing(), "P.asm");
}

// Warnings are bounded apart from the text and never fail a run: two lines
// of 200,000 characters each give one long-line warning each, and the
// status the dialogue gives.
TEST(Runaway, WarningsOfLongLinesStayShort) {
  const std::string kLine = "; " + std::string(200000, 'c');
  const std::string source = ".code\n" + kLine + "\n" + kLine + "\n";
  TempDir dir;
  dir.write("P.asm", source);
  RunResult line = run_program(dir, "", {"-o", "/dev/null", "P"});
  std::string expected;
  for (const char* number : {"2", "3"}) {
    expected += std::string("P.asm:") + number +
                ":80: warning: line longer than 78 characters: the 79-character read cuts it "
                "here, and the rest is read as a line of its own [-Wlong-line]\n    " +
                number + " | " + kLine.substr(0, 158) + "\n      | " + std::string(79, ' ') + "^\n";
  }
  EXPECT_EQ(line.error.size(), expected.size());
  EXPECT_TRUE(line.error == expected) << line.error.substr(0, 2000);
  EXPECT_EQ(line.status, 0);
  RunResult dialogue = run_program(dir, "P\n");
  EXPECT_EQ(dialogue.status, line.status);
}

// A run in dir, its standard output thrown away and its standard error in
// the file err, with the most memory it took in *peak_kb as GNU time
// measures it: time starts the program from a process of its own size,
// where a start from this test program would count this one's memory too.
// Returns the exit status, or -1 where the memory cannot be measured (no
// GNU time; a wrapper, valgrind or a sanitizer taking memory of its own).
int run_measured(const TempDir& dir, const std::string& settings, const std::string& args,
                 long* peak_kb) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return -1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return -1;
#endif
#endif
  if (getenv("M30_PROGRAM_WRAPPER") != nullptr || getenv("M30_VALGRIND") != nullptr ||
      std::system("/usr/bin/time -f %M true >/dev/null 2>&1") != 0) {
    return -1;
  }
  std::string command = "cd '" + dir.path().string() + "' && env " + settings +
                        " /usr/bin/time -f %M -o peak '" + program_path() + "' " + args +
                        " >/dev/null 2>err";
  int status = std::system(command.c_str());
  // The last line; a line about the status may come before it.
  std::string peak = dir.read("peak");
  std::size_t last = peak.find_last_of('\n', peak.size() >= 2 ? peak.size() - 2 : 0);
  *peak_kb = std::stol(last == std::string::npos ? peak : peak.substr(last + 1));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Labels in a tree of suffixed names, 26 under each: the label table, not
// the text (which goes to /dev/null), reaches the bound, and the run stops
// before the memory it takes would pass it.
TEST(Runaway, ManyLabelsStayUnderTheBound) {
  std::string source = "macro L0 p\np:\nmend L0\n";
  for (int k = 1; k <= 6; ++k) {
    source += "macro L" + std::to_string(k) + " p\np:\n";
    for (int i = 0; i < 26; ++i) source += "L" + std::to_string(k - 1) + " p\n";
    source += "mend L" + std::to_string(k) + "\n";
  }
  source += ".code\nL6 s\n";
  TempDir dir;
  dir.write("P.asm", source);
  long peak_kb = 0;
  int status = run_measured(dir, "", "-o /dev/null P", &peak_kb);
  if (status < 0) GTEST_SKIP() << "the program's memory cannot be measured here";
  EXPECT_EQ(status, 2);
  EXPECT_NE(dir.read("err").find(" too large: the output would pass 1073741824 bytes [19]\n"),
            std::string::npos)
      << dir.read("err");
  EXPECT_LT(peak_kb, (1 << 20) + (32 << 10));
}

// The text for standard output is held in a file until the verdict, not in
// memory: a run of 8 MB of text takes less memory than that.
TEST(Runaway, StandardOutputHoldsItsTextInAFile) {
  std::string source = "macro R X\nLOAD X\nADD X\nSTORE X\nmend R\n.code\n";
  for (int i = 0; i < 80000; ++i) source += "R A_VARIABLE_WITH_A_LONG_NAME\n";
  TempDir dir;
  dir.write("P.asm", source);
  long peak_kb = 0;
  int status = run_measured(dir, "", "-o - P", &peak_kb);
  if (status < 0) GTEST_SKIP() << "the program's memory cannot be measured here";
  EXPECT_EQ(status, 0);
  EXPECT_LT(peak_kb, 8000);
}

}  // namespace
}  // namespace m30_test
