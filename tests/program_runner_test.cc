// The runner itself: a run that the wrapper lost at its start is made again,
// once, and what the test sees is the run that went through.

#include "program_runner.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace m30_test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts back
// what was there.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedSetting() {
    if (old_.has_value()) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A wrapper that ends its first `failures` runs as Wine does when it loses a
// process at its start (status 1, not a byte written), counting every run
// in its own directory, and else starts the program (through the wrapper of
// this test run, if there is one).
std::string flaky_wrapper(const TempDir& tools, int failures) {
  std::string next;
  if (const char* wrapper = getenv("M30_PROGRAM_WRAPPER"); wrapper != nullptr && *wrapper) {
    next = std::string("'") + wrapper + "' ";
  }
  fs::path script = tools.path() / "wrapper";
  tools.write("wrapper",
              "#!/bin/sh\n"
              "here=$(dirname \"$0\")\n"
              "echo run >>\"$here/runs\"\n"
              "if [ $(wc -l <\"$here/runs\") -le " +
                  std::to_string(failures) +
                  " ]; then exit 1; fi\n"
                  "exec " +
                  next + "\"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

struct Lost {
  int failures;  // runs the wrapper loses first
  int runs;      // runs the runner makes
  bool through;  // whether the test sees the program's own run
};

void PrintTo(const Lost& lost, std::ostream* os) {
  *os << lost.failures << " lost, " << lost.runs << " runs";
}

class WrapperLostTheStart : public ::testing::TestWithParam<Lost> {};

TEST_P(WrapperLostTheStart, IsRunOnceMore) {
  if (getenv("M30_VALGRIND") != nullptr) GTEST_SKIP() << "valgrind takes the wrapper's place";
  const std::string source = lines({" .code", "LOAD A"});
  TempDir plain_dir;
  plain_dir.write("P.asm", source);
  RunResult plain = run_program(plain_dir, "", {"-o", "-", "P"});
  ASSERT_EQ(plain.status, 0);

  TempDir tools;
  TempDir dir;
  dir.write("P.asm", source);
  RunResult run;
  {
    ScopedSetting wrapper("M30_PROGRAM_WRAPPER", flaky_wrapper(tools, GetParam().failures));
    run = run_program(dir, "", {"-o", "-", "P"});
  }
  std::string expected_runs;
  for (int i = 0; i < GetParam().runs; ++i) expected_runs += "run\n";
  EXPECT_EQ(tools.read("runs"), expected_runs);
  if (GetParam().through) {
    EXPECT_EQ(run.status, plain.status);
    EXPECT_EQ(run.output_bytes, plain.output_bytes);
    EXPECT_EQ(run.error, plain.error);
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output_bytes, "");
  }
  EXPECT_EQ(dir.listing(), "P.asm");
}

INSTANTIATE_TEST_SUITE_P(Runner, WrapperLostTheStart,
                         ::testing::Values(Lost{0, 1, true}, Lost{1, 2, true}, Lost{2, 2, false}));

}  // namespace
}  // namespace m30_test
