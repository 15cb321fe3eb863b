// Faults of the files around a run: what cannot be opened, created, read or
// replaced ends in a fatal stop, and never in a damaged or partial aa.yy.
// Directories stand in the way instead of permissions, so the tests hold when
// run as root.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_runner.h"

namespace m30_test {
namespace {

namespace fs = std::filesystem;

const std::string kEcho = prompt_and_echo("P");
const std::string kOpenError = "\n ERROR OPENING FILE  !!!!!! \n EXITING ";

TEST(FileFaults, MissingSourceCreatesNoIntermediateFile) {
  TempDir dir;
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output, kEcho + kOpenError);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "");
}

TEST(FileFaults, SourceThatIsADirectory) {
  TempDir dir;
  fs::create_directory(dir.path() / "P.asm");
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output, kEcho + kOpenError);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "P.asm");
}

TEST(FileFaults, IntermediateFileCannotBeCreated) {
  TempDir dir;
  dir.write("P.asm", ".code\nSTOP\n");
  fs::create_directory(dir.path() / "P_1.asm");
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output, kEcho + kOpenError);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm");
}

TEST(FileFaults, OutputThatCannotBeReplaced) {
  TempDir dir;
  dir.write("P.asm", ".code\nSTOP\n");
  fs::create_directory(dir.path() / "aa.yy");
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output,
            kEcho + "\nFile contains no errors .\n ERROR WRITING FILE aa.yy \n EXITING ");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(fs::is_directory(dir.path() / "aa.yy"));
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm aa.yy");  // no temporary file left behind
}

// NAME_1.asm that is NAME.asm under another name is the open error, and
// neither file nor aa.yy is touched.
TEST(FileFaults, IntermediateFileThatIsTheSource) {
  const std::string kSource = ".code\nSTOP\n";
  struct Case {
    const char* what;
    void (*link)(const fs::path& dir);
    const char* listing;
  };
  const Case cases[] = {
      {"NAME.asm a symbolic link to NAME_1.asm",
       [](const fs::path& dir) {
         fs::rename(dir / "P.asm", dir / "P_1.asm");
         fs::create_symlink("P_1.asm", dir / "P.asm");
       },
       "P.asm P_1.asm aa.yy"},
      {"NAME_1.asm a symbolic link to NAME.asm",
       [](const fs::path& dir) { fs::create_symlink("P.asm", dir / "P_1.asm"); },
       "P.asm P_1.asm aa.yy"},
      {"both links to one file elsewhere",
       [](const fs::path& dir) {
         fs::rename(dir / "P.asm", dir / "real");
         fs::create_symlink("real", dir / "P.asm");
         fs::create_symlink(dir / "real", dir / "P_1.asm");
       },
       "P.asm P_1.asm aa.yy real"},
      {"hard links",
       [](const fs::path& dir) { fs::create_hard_link(dir / "P.asm", dir / "P_1.asm"); },
       "P.asm P_1.asm aa.yy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("P.asm", kSource);
    dir.write("aa.yy", "earlier aa.yy\r\n");
    c.link(dir.path());
    RunResult run = run_program(dir, "P\n");
    EXPECT_EQ(run.output, kEcho + kOpenError);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(dir.read("P.asm"), kSource);
    EXPECT_EQ(dir.read("P_1.asm"), kSource);
    EXPECT_EQ(dir.read("aa.yy"), "earlier aa.yy\r\n");
    EXPECT_EQ(dir.listing(), c.listing);
  }
}

// A symbolic link NAME_1.asm to some other file is followed, as by any tool
// that empties a file by its name: that file is emptied.
TEST(FileFaults, IntermediateFileLinkedElsewhereIsFollowed) {
  TempDir dir;
  dir.write("P.asm", ".code\nSTOP\n");
  dir.write("other", "other text\n");
  fs::create_symlink("other", dir.path() / "P_1.asm");
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output,
            kEcho + "\nFile contains no errors .\nIntermediate file aa.yy  has been written");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("other"), "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "P_1.asm"));
  EXPECT_EQ(dir.read("aa.yy"), " .code\t\t\r\nSTOP\t\t\r\n");
}

TEST(FileFaults, NameTypedWithCarriageReturnOrWithoutLineEnd) {
  for (const char* typed : {"P\r\n", "P"}) {
    TempDir dir;
    dir.write("P.asm", ".code\n");
    RunResult run = run_program(dir, typed);
    EXPECT_EQ(run.status, 0) << typed;
    EXPECT_EQ(dir.read("aa.yy"), " .code\t\t\r\n") << typed;
  }
}

TEST(FileFaults, EndOfInputAtThePromptIsAnEmptyName) {
  TempDir dir;
  dir.write(".asm", "STOP\n");
  RunResult run = run_program(dir, "");
  EXPECT_EQ(run.output, prompt_and_echo("") +
                            "\n code seg not encountered\nFile contains no errors ."
                            "\nIntermediate file aa.yy  has been written");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.listing(), ".asm _1.asm aa.yy");
}

}  // namespace
}  // namespace m30_test
