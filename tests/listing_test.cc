// End-to-end: the listing (-l FILE, --listing=FILE, -l -) of the built
// program, run in a fresh directory. The listings of a shipped example and of
// a source with diagnostics in nested calls are compared byte for byte with
// the expected files in tests/listing/. After a deliberate change of the
// format, make them again from inside tests/listing/:
//
//   cp ../../examples/library.asm . && macro_30 -l library.lst library.asm; rm library.asm aa.yy
//   macro_30 -l nested.lst nested.asm; rm -f aa.yy
//
// and read the difference before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

namespace m30_test {
namespace {

namespace fs = std::filesystem;

std::string shipped(const std::string& path) {
  std::ifstream in(fs::path(M30_SOURCE_DIR) / path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every file in the directory, by name.
std::map<std::string, std::string> files_in(const TempDir& dir) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    found[name] = entry.is_directory() ? "<dir>" : dir.read(name);
  }
  return found;
}

const std::string kOld = "earlier aa.yy\r\n";

TEST(ListingEndToEnd, ShippedExample) {
  TempDir dir;
  const std::string source = shipped("examples/library.asm");
  dir.write("library.asm", source);
  RunResult run = run_program(dir, "", {"-l", "library.lst", "library.asm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "");
  std::map<std::string, std::string> expected = {
      {"library.asm", source},
      {"library.lst", shipped("tests/listing/library.lst")},
      {"aa.yy", shipped("examples/library.aa.yy")}};
  EXPECT_EQ(files_in(dir), expected);
}

// With diagnostics the listing is written all the same, and aa.yy is left as
// it was; the listing holds the words of standard error.
TEST(ListingEndToEnd, DiagnosticsInNestedCalls) {
  TempDir dir;
  const std::string source = shipped("tests/listing/nested.asm");
  dir.write("nested.asm", source);
  dir.write("aa.yy", kOld);
  RunResult run = run_program(dir, "", {"--listing=nested.lst", "-fno-caret", "nested"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error,
            "nested.asm:24:9: error: MARK takes 1 argument, 2 given [6]\n"
            "nested.asm:11:1: error: label 'x' cannot be placed again: 'x' and 'xa' to 'xz' are "
            "all taken [16]\n"
            "nested.asm:16:9: note: in expansion of macro 'MARK'\n"
            "nested.asm:21:9: note: in expansion of macro 'THREE'\n"
            "nested.asm:30:9: note: in expansion of macro 'NINE'\n"
            "nested.asm:31:14: warning: ';' starts a comment but is copied as the operand of "
            "'STOP'; write the comment on a line of its own [-Wcomment-operand]\n");
  std::map<std::string, std::string> expected = {
      {"nested.asm", source}, {"nested.lst", shipped("tests/listing/nested.lst")}, {"aa.yy", kOld}};
  EXPECT_EQ(files_in(dir), expected);
}

TEST(ListingEndToEnd, ToStandardOutput) {
  TempDir dir;
  const std::string source = shipped("examples/library.asm");
  dir.write("library.asm", source);
  RunResult run = run_program(dir, "", {"-l-", "library.asm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, shipped("tests/listing/library.lst"));
  EXPECT_EQ(run.error, "");
  std::map<std::string, std::string> expected = {{"library.asm", source},
                                                 {"aa.yy", shipped("examples/library.aa.yy")}};
  EXPECT_EQ(files_in(dir), expected);
}

// A listing named by a symbolic link is written where the link leads, and
// the link stays.
TEST(ListingEndToEnd, ThroughALink) {
  TempDir dir;
  const std::string source = shipped("examples/library.asm");
  dir.write("library.asm", source);
  dir.write("real.lst", "earlier listing\n");
  fs::create_symlink("real.lst", dir.path() / "link.lst");
  RunResult run = run_program(dir, "", {"-l", "link.lst", "library.asm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.lst"));
  EXPECT_EQ(dir.read("real.lst"), shipped("tests/listing/library.lst"));
  EXPECT_EQ(dir.listing(), "aa.yy library.asm link.lst real.lst");
}

// A fatal stop: the listing holds what was made, the stop's line and the
// tables; the status stays 2 and no aa.yy is written.
TEST(ListingEndToEnd, FatalStop) {
  TempDir dir;
  const std::string source = shipped("examples/recursion.asm");
  dir.write("r.asm", source);
  RunResult run = run_program(dir, "", {"-l", "r.lst", "-fno-caret", "r"});
  const std::string stop =
      "r.asm:14:9: error: calls nested too deep: calling 'FILL' would pass the 49 entries of the "
      "parameter stack [17]\n"
      "r.asm:9:9: note: 'FILL' calls itself\n";
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.error, stop);
  EXPECT_EQ(dir.listing(), "r.asm r.lst");
  std::string listing = dir.read("r.lst");
  EXPECT_NE(listing.find("\n  ***     r.asm:14:9: error: calls nested too deep: calling 'FILL' "
                         "would pass the 49 entries of the parameter stack [17]\n"
                         "  ***     r.asm:9:9: note: 'FILL' calls itself\n"
                         "\n14 source lines, 18 output lines, no "
                         "diagnostics, no warnings; stopped by a fatal "
                         "error\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("     1  FILL               1           1       7  addr=#1\n"),
            std::string::npos);
}

struct Fault {
  const char* title;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // before the run ("<dir>": a folder)
  std::string error;
};

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.title;
}

class ListingFault : public ::testing::TestWithParam<Fault> {};

// A listing that cannot be written is a fatal stop: status 2, nothing else
// written, every file left as it was and no temporary file behind.
TEST_P(ListingFault, IsAFatalStop) {
  const Fault& f = GetParam();
  TempDir dir;
  std::map<std::string, std::string> before = f.files;
  before["p.asm"] = ".code\nSTOP\n";
  before["aa.yy"] = kOld;
  for (const auto& [name, bytes] : before) {
    if (bytes == "<dir>") {
      fs::create_directory(dir.path() / name);
    } else {
      dir.write(name, bytes);
    }
  }
  RunResult run = run_program(dir, "", f.args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, f.error);
  EXPECT_EQ(files_in(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ListingFault,
    ::testing::Values(Fault{"a folder that does not exist",
                            {"-l", "no/such/dir/p.lst", "p"},
                            {},
                            "macro_30: no/such/dir/p.lst: No such file or directory\n"},
                      Fault{"a directory",
                            {"-l", "p.lst", "p"},
                            {{"p.lst", "<dir>"}},
                            "macro_30: p.lst: Is a directory\n"},
                      Fault{"a full device",
                            {"-l", "/dev/full", "p"},
                            {},
                            "macro_30: /dev/full: No space left on device\n"},
                      Fault{"a missing source comes first",
                            {"-l", "no/such/dir/p.lst", "q"},
                            {},
                            "macro_30: q.asm: No such file or directory (nor is there a file "
                            "'q')\n"}));

// For every shipped example and fuzz corpus input: the listing changes
// nothing else (status, standard output and error, aa.yy), and it is
// printable text with its tables, also after diagnostics and fatal stops.
TEST(ListingEndToEnd, ChangesNothingElse) {
  std::vector<std::pair<std::string, std::string>> sources = shipped_sources();
  for (const auto& [path, source] : sources) {
    SCOPED_TRACE(path);
    TempDir plain_dir;
    plain_dir.write("P.asm", source);
    RunResult plain = run_program(plain_dir, "", {"P"});
    TempDir listed_dir;
    listed_dir.write("P.asm", source);
    RunResult listed = run_program(listed_dir, "", {"P", "-l", "P.lst"});
    EXPECT_EQ(listed.status, plain.status);
    EXPECT_EQ(listed.output, plain.output);
    EXPECT_EQ(listed.error, plain.error);
    EXPECT_EQ(listed_dir.read("aa.yy"), plain_dir.read("aa.yy"));
    std::string listing = listed_dir.read("P.lst");
    EXPECT_TRUE(listing.starts_with("macro_30 listing of P.asm\n"));
    EXPECT_TRUE(listing.ends_with("\n"));
    EXPECT_NE(listing.find("\n\n\nLabel table\n"), std::string::npos);
    auto unprintable = std::find_if(listing.begin(), listing.end(), [](char c) {
      auto byte = static_cast<unsigned char>(c);
      return byte != '\n' && (byte < 0x20 || byte == 0x7f);
    });
    EXPECT_EQ(unprintable - listing.begin(), listing.end() - listing.begin());
  }
  EXPECT_GT(sources.size(), 50u);
}

}  // namespace
}  // namespace m30_test
