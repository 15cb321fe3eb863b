// End-to-end: the built program in the command-line mode, run in a fresh
// directory with arguments. Each row checks the exact standard output and
// standard error, the exit status and every file left in the directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

namespace m30_test {
namespace {

namespace fs = std::filesystem;

const std::string kIncr = lines({"macro INCR X", "LOAD X", "ADD ONE", "STORE X", "mend INCR"});
const std::string kProg = kIncr + lines({".code", "INCR A", "STOP"});
const std::string kProgText = crlf(" .code\t\t\nLOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\nSTOP\t\t\n");
const std::string kOld = "earlier aa.yy\r\n";
const std::string kTry = "Try 'macro_30 --help' for more information.\n";

struct Case {
  const char* title;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // in the directory before the run ("<dir>": a folder)
  std::string input;                         // standard input
  std::string out;                           // standard output
  std::string err;                           // standard error
  int status;
  std::map<std::string, std::string> after;  // every file after the run
  bool out_is_file = false;                  // out: the aa.yy bytes, not text (-o -)
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.title;
}

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, OutputsStatusAndFiles) {
  const Case& c = GetParam();
  TempDir dir;
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "<dir>") {
      fs::create_directory(dir.path() / name);
    } else {
      dir.write(name, bytes);
    }
  }
  RunResult run = run_program(dir, c.input, c.args);
  EXPECT_EQ(c.out_is_file ? run.output_bytes : run.output, c.out);
  EXPECT_EQ(run.error, c.err);
  EXPECT_EQ(run.status, c.status);
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    after[name] = entry.is_directory() ? "<dir>" : dir.read(name);
  }
  EXPECT_EQ(after, c.after);
}

// The source, and where the expanded text goes.
INSTANTIATE_TEST_SUITE_P(Files, CommandLine,
                         ::testing::Values(Case{"FILE with .asm writes aa.yy and nothing else",
                                                {"prog.asm"},
                                                {{"prog.asm", kProg}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"prog.asm", kProg}, {"aa.yy", kProgText}}},
                                           Case{"FILE without .asm gets it appended",
                                                {"prog"},
                                                {{"prog.asm", kProg}, {"aa.yy", kOld}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"prog.asm", kProg}, {"aa.yy", kProgText}}},
                                           Case{"-o OUT",
                                                {"-o", "prog.yy", "prog"},
                                                {{"prog.asm", kProg}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"prog.asm", kProg}, {"prog.yy", kProgText}}},
                                           Case{"-oOUT after FILE",
                                                {"prog", "-oprog.yy"},
                                                {{"prog.asm", kProg}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"prog.asm", kProg}, {"prog.yy", kProgText}}},
                                           Case{"--output=OUT",
                                                {"--output=prog.yy", "prog"},
                                                {{"prog.asm", kProg}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"prog.asm", kProg}, {"prog.yy", kProgText}}},
                                           Case{"-o - writes the aa.yy bytes to standard output",
                                                {"-o", "-", "prog"},
                                                {{"prog.asm", kProg}},
                                                "",
                                                kProgText,
                                                "",
                                                0,
                                                {{"prog.asm", kProg}},
                                                true},
                                           Case{"- reads the source from standard input",
                                                {"-o-", "-"},
                                                {},
                                                kProg,
                                                kProgText,
                                                "",
                                                0,
                                                {},
                                                true},
                                           Case{"-- ends the options",
                                                {"-o", "out", "--", "-x"},
                                                {{"-x.asm", kProg}},
                                                "",
                                                "",
                                                "",
                                                0,
                                                {{"-x.asm", kProg}, {"out", kProgText}}}));

// Fatal stops that name the system's reason: the texts are the POSIX
// system's (a Windows build gives the system's own, from FormatMessage).
INSTANTIATE_TEST_SUITE_P(
    SystemReasons, CommandLine,
    ::testing::Values(Case{"a missing source",
                           {"nope"},
                           {{"aa.yy", kOld}},
                           "",
                           "",
                           "macro_30: nope.asm: No such file or directory\n",
                           2,
                           {{"aa.yy", kOld}}},
                      Case{"a directory as source",
                           {"d.asm"},
                           {{"d.asm", "<dir>"}},
                           "",
                           "",
                           "macro_30: d.asm: Is a directory\n",
                           2,
                           {{"d.asm", "<dir>"}}},
                      Case{"an output that cannot be written",
                           {"-o", "no/such/dir/out.yy", "prog"},
                           {{"prog.asm", kProg}},
                           "",
                           "",
                           "macro_30: no/such/dir/out.yy: No such file or directory\n",
                           2,
                           {{"prog.asm", kProg}}},
                      Case{"an output that is the source is refused",
                           {"-o", "prog.asm", "prog"},
                           {{"prog.asm", kProg}},
                           "",
                           "",
                           "macro_30: prog.asm: is the source file; it is not replaced\n",
                           2,
                           {{"prog.asm", kProg}}},
                      Case{"a listing that is the source is refused",
                           {"-l", "./prog.asm", "prog"},
                           {{"prog.asm", kProg}, {"aa.yy", kOld}},
                           "",
                           "",
                           "macro_30: ./prog.asm: is the source file; it is not replaced\n",
                           2,
                           {{"prog.asm", kProg}, {"aa.yy", kOld}}},
                      Case{"the output and the listing under one name",
                           {"-o", "x", "-l", "x", "prog"},
                           {{"prog.asm", kProg}},
                           "",
                           "",
                           "macro_30: x: is named for both the output and the listing\n",
                           2,
                           {{"prog.asm", kProg}}},
                      Case{"a full device as output",
                           {"-o", "/dev/full", "prog"},
                           {{"prog.asm", kProg}},
                           "",
                           "",
                           "macro_30: /dev/full: No space left on device\n",
                           2,
                           {{"prog.asm", kProg}}}));

const std::string kCallTwice = kIncr + lines({".code", "INCR A B", "STOP"});
const std::string kRepeat = lines({"macro R L", "L:", "JMP L", "mend R", ".code"});

std::string repeat_calls(int n) {
  std::string source = kRepeat;
  for (int i = 0; i < n; ++i) source += "R X\n";
  return source;
}

// Diagnostics, warnings and fatal stops on standard error.
INSTANTIATE_TEST_SUITE_P(
    Diagnostics, CommandLine,
    ::testing::Values(
        Case{"a diagnostic leaves aa.yy as it was",
             {"p"},
             {{"p.asm", kCallTwice}, {"aa.yy", kOld}},
             "",
             "",
             "p.asm:7: error: INCR takes 1 argument, 2 given [12]\n",
             1,
             {{"p.asm", kCallTwice}, {"aa.yy", kOld}}},
        Case{"with -o - a diagnostic writes nothing to standard output",
             {"-o", "-", "-"},
             {},
             kCallTwice,
             "",
             "<stdin>:7: error: INCR takes 1 argument, 2 given [12]\n",
             1,
             {}},
        Case{"a diagnostic raised in an expansion points at the body line",
             {"p"},
             {{"p.asm", repeat_calls(28)}},
             "",
             "",
             "p.asm:33: error: label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
             "taken [16]\np.asm:2: note: in expansion of macro 'R'\n",
             1,
             {{"p.asm", repeat_calls(28)}}},
        Case{"warnings do not change the status",
             {"p"},
             {{"p.asm", "STOP ; halt\nLOAD " + std::string(80, 'x') + "\nmacro OPEN X\n"}},
             "",
             "",
             "p.asm:1: warning: ';' starts a comment but is copied as the operand of 'STOP'; "
             "write the comment on a line of its own\n"
             "p.asm:2: warning: line longer than 78 characters is cut after 79; the rest is read "
             "as line 3\n"
             "p.asm:4: warning: definition of 'OPEN' has no 'mend OPEN' before the end of the "
             "source; every line after its header went into its body\n"
             "p.asm: warning: no '.code' line in the source\n",
             0,
             {{"p.asm", "STOP ; halt\nLOAD " + std::string(80, 'x') + "\nmacro OPEN X\n"},
              {"aa.yy", crlf(" STOP\t\t;\nLOAD\t\t" + std::string(74, 'x') + "\n" +
                             std::string(6, 'x') + "\t\t\n")}}},
        Case{"-w turns the warnings off",
             {"-w", "-o-", "p"},
             {{"p.asm", "STOP ; halt\n"}},
             "",
             crlf(" STOP\t\t;\n"),
             "",
             0,
             {{"p.asm", "STOP ; halt\n"}},
             true},
        Case{"calls nested too deep",
             {"p"},
             {{"p.asm", lines({"macro R X", "LOAD X", "R X", "mend R", ".code", "R A"})}},
             "",
             "",
             "p.asm:6: error: calls nested too deep: calling 'R' would pass the 49 entries of "
             "the parameter stack\n",
             2,
             {{"p.asm", lines({"macro R X", "LOAD X", "R X", "mend R", ".code", "R A"})}}},
        Case{"a stray mend",
             {"p"},
             {{"p.asm", lines({".code", "mend"})}},
             "",
             "",
             "p.asm:2: error: 'mend' outside any macro definition\n",
             2,
             {{"p.asm", lines({".code", "mend"})}}}));

// Usage, help, version and explanations.
INSTANTIATE_TEST_SUITE_P(
    Usage, CommandLine,
    ::testing::Values(
        Case{"no FILE", {"-w"}, {}, "", "", "macro_30: missing file operand\n" + kTry, 2, {}},
        Case{"two FILEs",
             {"a", "b"},
             {},
             "",
             "",
             "macro_30: extra operand 'b': one source file at a time; give one name\n" + kTry,
             2,
             {}},
        Case{"an unknown option",
             {"--frobnicate", "p"},
             {},
             "",
             "",
             "macro_30: unrecognized option '--frobnicate'\n" + kTry,
             2,
             {}},
        Case{"-o without its operand",
             {"p", "-o"},
             {},
             "",
             "",
             "macro_30: option requires an argument -- 'o'\n" + kTry,
             2,
             {}},
        Case{"an unknown diagnostic number",
             {"--explain", "99"},
             {},
             "",
             "",
             "macro_30: invalid diagnostic number '99' (give 1 to 16)\n" + kTry,
             2,
             {}}));

// The texts of --help, --version and --explain go to standard output.
TEST(CommandLineTexts, HelpVersionAndExplain) {
  TempDir dir;
  RunResult help = run_program(dir, "", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: macro_30 [OPTION]... FILE\n")) << help.output;
  EXPECT_EQ(help.error, "");

  RunResult version = run_program(dir, "", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output,
            "macro_30 1.0\n"
            "Copyright (c) 2026 The macro_30 authors\n"
            "License MIT: <https://opensource.org/licenses/MIT>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(version.error, "");

  RunResult explain = run_program(dir, "", {"--explain=12"});
  EXPECT_EQ(explain.status, 0);
  EXPECT_TRUE(explain.output.starts_with("[12] Illegal no of parameters for call to macro."))
      << explain.output;
  EXPECT_EQ(dir.listing(), "");
}

// The line numbers the diagnostics name, in order: "Error (007)" in the
// dialogue, "FILE:7: error:" in the command-line mode.
std::vector<long> diagnostic_lines(const std::string& text, bool dialogue) {
  std::vector<long> found;
  if (dialogue) {
    const std::string marker = "\nError (";
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
      found.push_back(std::stol(text.substr(at + marker.size())));
    }
    return found;
  }
  // A diagnostic ends in its number, "[N]"; a fatal stop's line does not.
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    std::size_t at = line.find(": error: ");
    if (at == std::string::npos || line.empty() || line.back() != ']') continue;
    found.push_back(std::stol(line.substr(line.rfind(':', at - 1) + 1)));
  }
  return found;
}

// The same pass under both faces: for every shipped example and fuzz corpus
// input, the same status, the same aa.yy bytes and diagnostics at the same
// lines.
TEST(CommandLineTexts, TheSamePassAsTheDialogue) {
  std::vector<std::pair<std::string, std::string>> sources = shipped_sources();
  for (const auto& [path, source] : sources) {
    SCOPED_TRACE(path);
    TempDir dialogue_dir;
    dialogue_dir.write("P.asm", source);
    RunResult dialogue = run_program(dialogue_dir, "P\n");
    TempDir line_dir;
    line_dir.write("P.asm", source);
    RunResult line = run_program(line_dir, "", {"-w", "P"});
    EXPECT_EQ(line.status, dialogue.status);
    EXPECT_EQ(line_dir.read("aa.yy"), dialogue_dir.read("aa.yy"));
    EXPECT_EQ(diagnostic_lines(line.error, false), diagnostic_lines(dialogue.output, true));
  }
  EXPECT_GT(sources.size(), 50u);
}

// Runs a shell command in dir; returns its exit status.
int shell(const TempDir& dir, const std::string& command) {
  std::string line = "cd '" + dir.path().string() + "' && " + command;
  int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A message that cannot be written fails the run, in both faces.
TEST(CommandLineTexts, AFullStandardOutputFailsTheRun) {
  TempDir dir;
  dir.write("p.asm", kProg);
  std::string program = program_command();
  EXPECT_EQ(shell(dir, program + " -o - p >/dev/full 2>err"), 2);
  EXPECT_EQ(dir.read("err"), "macro_30: write error: No space left on device\n");
  EXPECT_EQ(shell(dir, "printf 'p\\n' | " + program + " >/dev/full 2>err"), 2);
  EXPECT_EQ(dir.read("err"), "macro_30: write error: No space left on device\n");
  EXPECT_EQ(dir.read("aa.yy"), kProgText);
}

// make -j4 over four sources in one directory, each written to its own
// output with -o: every output holds its own source's expansion.
TEST(CommandLineTexts, ParallelMakeWithAPatternRule) {
  if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
  TempDir dir;
  dir.write("Makefile",
            "all: a.yy b.yy c.yy d.yy\n"
            "%.yy: %.asm\n\t" +
                program_command() + " -o $@ $<\n");
  std::map<std::string, std::string> expected;
  for (const char* name : {"a", "b", "c", "d"}) {
    std::string source = kIncr + ".code\n";
    for (int i = 0; i < 20000; ++i) source += std::string("INCR ") + name + "\n";
    dir.write(std::string(name) + ".asm", source);
    std::string text = " .code\t\t\n";
    for (int i = 0; i < 20000; ++i) {
      text += std::string("LOAD\t\t") + name + "\nADD\t\tONE\nSTORE\t\t" + name + "\n";
    }
    expected[name] = crlf(text);
  }
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(shell(dir, "rm -f *.yy && make -s -j4 >make.out 2>&1"), 0) << dir.read("make.out");
    for (const auto& [name, text] : expected) {
      EXPECT_TRUE(dir.read(name + ".yy") == text) << name;
    }
  }
  EXPECT_EQ(dir.read("aa.yy"), "<absent>");
}

}  // namespace
}  // namespace m30_test
