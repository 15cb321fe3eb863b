// The whole run on an in-memory console and file system: the verdicts, and
// every fatal stop with its message, key wait and status.

#include "dialogue/dialogue_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "memory_platform.h"

namespace m30 {
namespace {

std::string prompt_for(const std::string& base) {
  return "<clear>\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR MACRO "
         "ASSEMBLY :-\n\nFILE NAME (.asm):-  Input file name is = " +
         base + ".asm ";
}
const std::string kPrompt = prompt_for("P");

struct Outcome {
  std::string printed;
  int status;
  std::map<std::string, std::string> files;
};

Outcome run(const std::string& source, bool read_fails = false, bool write_fails = false) {
  MemoryConsole console("P\n");
  MemoryFileSystem files;
  files.files["P.asm"] = source;
  files.read_fails = read_fails;
  files.write_fails = write_fails;
  int status = run_macro_30(console, files, Limits{});
  return {console.printed, status, files.files};
}

TEST(Driver, CleanRunWritesTheOutputText) {
  Outcome o = run(".code\nSTOP\n");
  EXPECT_EQ(o.printed,
            kPrompt + "\nFile contains no errors .\nIntermediate file aa.yy  has been written");
  EXPECT_EQ(o.status, kStatusWritten);
  EXPECT_EQ(o.files["aa.yy"], " .code\t\t\r\nSTOP\t\t\r\n");
  EXPECT_EQ(o.files["P_1.asm"], "");
}

TEST(Driver, DiagnosticsWriteNothing) {
  Outcome o = run(".code\nA:\nA:\n");
  EXPECT_EQ(o.printed, kPrompt + "\nError (003) :- Reoccurance of label " +
                           "\n Due to presence of errors, \nNo intermediate file was written");
  EXPECT_EQ(o.status, kStatusDiagnostics);
  EXPECT_EQ(o.files.count("aa.yy"), 0u);
}

TEST(Driver, FatalStops) {
  struct Row {
    const char* title;
    Outcome outcome;
    std::string tail;
  };
  const Row rows[] = {
      {"a read error part-way", run(".code\nSTOP\n", /*read_fails=*/true),
       "<clear>\n ERROR OPENING FILE  !!!!!! \n EXITING <key>"},
      {"aa.yy cannot be written", run(".code\n", false, /*write_fails=*/true),
       "\nFile contains no errors .\n ERROR WRITING FILE aa.yy \n EXITING "},
      {"a stray mend", run(".code\nmend\n"), "\n stack empty <key>"},
      {"the full stack", run("macro R X\nR X\nmend R\n.code\nR A\n"), "\nstackfull"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.outcome.printed, kPrompt + row.tail) << row.title;
    EXPECT_EQ(row.outcome.status, kStatusFatal) << row.title;
    EXPECT_EQ(row.outcome.files.count("aa.yy"), 0u) << row.title;
  }
}

TEST(Driver, MissingSourceCreatesNoIntermediateFile) {
  MemoryConsole console("NONE\r\n");
  MemoryFileSystem files;
  EXPECT_EQ(run_macro_30(console, files), kStatusFatal);
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(console.printed,
            prompt_for("NONE") + "<clear>\n ERROR OPENING FILE  !!!!!! \n EXITING <key>");
}

}  // namespace
}  // namespace m30
