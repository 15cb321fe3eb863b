// End-to-end: the built program in the command-line mode, run in a fresh
// directory with arguments. Each row checks the exact standard output and
// standard error, the exit status and every file left in the directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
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
  // In the directory before the run: "<dir>" a folder, "<link:T>" a
  // symbolic link to T; after it, a link is shown so too.
  std::map<std::string, std::string> files;
  std::string input;  // standard input
  std::string out;    // standard output
  std::string err;    // standard error
  int status;
  // Every file after the run; "<any>": there, whatever its bytes.
  std::map<std::string, std::string> after;
  bool out_is_file = false;  // out: the aa.yy bytes, not text (-o -)
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.title;
}

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, OutputsStatusAndFiles) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string kLink = "<link:";
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "<dir>") {
      fs::create_directory(dir.path() / name);
    } else if (bytes.starts_with(kLink)) {
      fs::create_symlink(bytes.substr(kLink.size(), bytes.size() - kLink.size() - 1),
                         dir.path() / name);
    } else {
      dir.write(name, bytes);
    }
  }
  RunResult run = run_program(dir, c.input, c.args);
  // Not EXPECT_EQ for the large ones: a failure would print megabytes.
  std::string out = c.out_is_file ? run.output_bytes : run.output;
  if (out.size() + c.out.size() > 10000) {
    EXPECT_EQ(out.size(), c.out.size());
    EXPECT_TRUE(out == c.out);
  } else {
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(run.error, c.err);
  EXPECT_EQ(run.status, c.status);
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    auto expected = c.after.find(name);
    bool any = expected != c.after.end() && expected->second == "<any>";
    if (entry.is_symlink()) {
      after[name] = kLink + fs::read_symlink(entry.path()).string() + ">";
    } else {
      after[name] = any ? "<any>" : entry.is_directory() ? "<dir>" : dir.read(name);
    }
  }
  EXPECT_EQ(after, c.after);
}

// The source, and where the expanded text goes.
INSTANTIATE_TEST_SUITE_P(
    Files, CommandLine,
    ::testing::Values(
        Case{"FILE with .asm writes aa.yy and nothing else",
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
        Case{"-o LINK replaces the file the link leads to "
             "and keeps the link",
             {"-o", "out.yy", "prog"},
             {{"prog.asm", kProg}, {"out.yy", "<link:real.yy>"}, {"real.yy", kOld}},
             "",
             "",
             "",
             0,
             {{"prog.asm", kProg}, {"out.yy", "<link:real.yy>"}, {"real.yy", kProgText}}},
        Case{"-- ends the options",
             {"-o", "out", "--", "-x"},
             {{"-x.asm", kProg}},
             "",
             "",
             "",
             0,
             {{"-x.asm", kProg}, {"out", kProgText}}},
        Case{"FILE as given when it names a file",
             {"prog.src"},
             {{"prog.src", kProg}, {"prog.src.asm", "X:\nX:\n"}},
             "",
             "",
             "",
             0,
             {{"prog.src", kProg}, {"prog.src.asm", "X:\nX:\n"}, {"aa.yy", kProgText}}},
        Case{"FILE.asm when FILE is a directory",
             {"prog"},
             {{"prog", "<dir>"}, {"prog.asm", kProg}},
             "",
             "",
             "",
             0,
             {{"prog", "<dir>"}, {"prog.asm", kProg}, {"aa.yy", kProgText}}},
        Case{"messages name the file as opened",
             {"-fno-caret", "prog.src"},
             {{"prog.src", ".code\nX:\nX:\n"}},
             "",
             "",
             "prog.src:3:1: error: label 'X' is already placed "
             "at line 2 [13]\n",
             1,
             {{"prog.src", ".code\nX:\nX:\n"}}}));

// Fatal stops that name the system's reason: the texts are the POSIX
// system's (a Windows build gives the system's own, from FormatMessage).
INSTANTIATE_TEST_SUITE_P(
    SystemReasons, CommandLine,
    ::testing::Values(Case{"a missing source: what was tried",
                           {"nope"},
                           {{"aa.yy", kOld}},
                           "",
                           "",
                           "macro_30: nope.asm: No such file or directory (nor is there a file "
                           "'nope')\n",
                           2,
                           {{"aa.yy", kOld}}},
                      Case{"a missing source named with .asm",
                           {"nope.asm"},
                           {},
                           "",
                           "",
                           "macro_30: nope.asm: No such file or directory\n",
                           2,
                           {}},
                      Case{"a directory without FILE.asm",
                           {"d"},
                           {{"d", "<dir>"}},
                           "",
                           "",
                           "macro_30: d.asm: No such file or directory ('d' is a directory)\n",
                           2,
                           {{"d", "<dir>"}}},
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
                      Case{"the output and the listing as one file under two names",
                           {"-o", "out.yy", "-l", "./out.yy", "prog"},
                           {{"prog.asm", kProg}, {"out.yy", kOld}},
                           "",
                           "",
                           "macro_30: ./out.yy: is the same file as the output 'out.yy'; give the "
                           "listing a file of its own\n",
                           2,
                           {{"prog.asm", kProg}, {"out.yy", kOld}}},
                      Case{"the listing a link to the output",
                           {"-o", "out.yy", "-l", "link", "prog"},
                           {{"prog.asm", kProg}, {"out.yy", kOld}, {"link", "<link:out.yy>"}},
                           "",
                           "",
                           "macro_30: link: is the same file as the output 'out.yy'; give the "
                           "listing a file of its own\n",
                           2,
                           {{"prog.asm", kProg}, {"out.yy", kOld}, {"link", "<link:out.yy>"}}},
                      Case{"the output and the listing as one new file under two names",
                           {"-o", "new.yy", "-l", "sub/../new.yy", "prog"},
                           {{"prog.asm", kProg}, {"sub", "<dir>"}},
                           "",
                           "",
                           "macro_30: sub/../new.yy: is the same file as the output 'new.yy'; give "
                           "the listing a file of its own\n",
                           2,
                           {{"prog.asm", kProg}, {"sub", "<dir>"}}},
                      Case{"the output and the listing both on standard output",
                           {"-o", "-", "-l", "-", "prog"},
                           {{"prog.asm", kProg}},
                           "",
                           "",
                           "macro_30: standard output: is named for both the output and the "
                           "listing\n",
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

// ".code", then the label A placed n times: n - 1 diagnostics, on lines 3
// to n + 1.
std::string placed_again(int n) {
  std::string source = ".code\n";
  for (int i = 0; i < n; ++i) source += "A:\n";
  return source;
}

// The lines of those diagnostics from line first to line last.
std::string placed_again_errors(int first, int last) {
  std::string errors;
  for (int line = first; line <= last; ++line) {
    errors +=
        "p.asm:" + std::to_string(line) + ":1: error: label 'A' is already placed at line 2 [13]\n";
  }
  return errors;
}

// INCR called n times: more than two blocks of text (of 2 MiB) for n =
// 50000, the most that is ever held in memory on its way out.
std::string incr_calls(int n) {
  std::string source = kIncr + ".code\n";
  for (int i = 0; i < n; ++i) source += "INCR A_COUNTER_OF_SOME_LENGTH\n";
  return source;
}
std::string incr_text(int n) {
  std::string text = " .code\t\t\n";
  for (int i = 0; i < n; ++i) {
    text += "LOAD\t\tA_COUNTER_OF_SOME_LENGTH\nADD\t\tONE\nSTORE\t\tA_COUNTER_OF_SOME_LENGTH\n";
  }
  return text;
}
const std::string kLateError = incr_calls(50000) + "A:\nA:\n";
const std::string kNoLateError = incr_calls(50000) + "A:\n";

// Three levels: U calls T, which calls M, which places the label it is
// passed; the 28th call of U finds no suffix left for it.
std::string three_levels() {
  std::string source = lines({"macro M X", "X:", "mend M", "macro T X", "  M X", "mend T",
                              "macro U X", "\tT X", "mend U", ".code"});
  for (int i = 0; i < 28; ++i) source += "    U q\n";
  return source;
}

// A chain of n macros, each calling the next with its one argument.
std::string chain_of(int n) {
  std::string source;
  for (int i = 1; i <= n; ++i) {
    std::string name = "M" + std::to_string(i);
    source += "macro " + name + " X\n";
    source += i < n ? "M" + std::to_string(i + 1) + " X\n" : std::string("LOAD X\n");
    source += "mend " + name + "\n";
  }
  return source + ".code\nM1 a\n";
}

const std::string kLongLine =
    lines({".code", "  LOAD a ; " + std::string(80, 'x'), "x:", "x:", "STOP"});

// Diagnostics and fatal stops on standard error: the line of the file, the
// column of the token, the line under it with a caret, and the chain of
// notes of an expansion.
INSTANTIATE_TEST_SUITE_P(
    Diagnostics, CommandLine,
    ::testing::Values(
        Case{"a diagnostic leaves aa.yy as it was",
             {"p"},
             {{"p.asm", kCallTwice}, {"aa.yy", kOld}},
             "",
             "",
             "p.asm:7:1: error: INCR takes 1 argument, 2 given [12]\n"
             "    7 | INCR A B\n"
             "      | ^~~~\n",
             1,
             {{"p.asm", kCallTwice}, {"aa.yy", kOld}}},
        // Without the warning finder, which keeps the line being read, the
        // carets keep it themselves: the line read now, and a body line
        // recorded earlier.
        Case{"carets with every warning off",
             {"-w", "p"},
             {{"p.asm", lines({"macro M X", "LOAD X Y", "mend M", ".code", "M A B"})},
              {"aa.yy", kOld}},
             "",
             "",
             "p.asm:2:8: error: 'LOAD' in the body of 'M' has an extra operand 'Y'; a body "
             "instruction takes exactly one operand [7]\n"
             "    2 | LOAD X Y\n"
             "      |        ^\n"
             "p.asm:5:1: error: M takes 1 argument, 2 given [12]\n"
             "    5 | M A B\n"
             "      | ^\n",
             1,
             {{"p.asm", lines({"macro M X", "LOAD X Y", "mend M", ".code", "M A B"})},
              {"aa.yy", kOld}}},
        Case{"control characters of the source shown as '?', in the text as on the line",
             {"-o", "-", "p"},
             {{"p.asm", lines({".code", "X\033]0;t\a:", "X\033]0;t\a:", "B\aEL\033[2J x"})}},
             "",
             "",
             "p.asm:3:1: error: label 'X?]0;t?' is already placed at line 2 [13]\n"
             "    3 | X?]0;t?:\n"
             "      | ^~~~~~~~\n"
             "p.asm:4:1: warning: unknown mnemonic 'B?EL?[2J': no mnemonic, no macro "
             "[-Wunknown-mnemonic]\n"
             "    4 | B?EL?[2J x\n"
             "      | ^~~~~~~~\n",
             1,
             {{"p.asm", lines({".code", "X\033]0;t\a:", "X\033]0;t\a:", "B\aEL\033[2J x"})}}},
        Case{"with -o - an error after the first block of text is full sends none of it",
             {"-fno-caret", "-o", "-", "p"},
             {{"p.asm", kLateError}},
             "",
             "",
             "p.asm:50008:1: error: label 'A' is already placed at line 50007 [13]\n",
             1,
             {{"p.asm", kLateError}},
             true},
        Case{"with -o - a diagnostic writes nothing to standard output",
             {"-o", "-", "-"},
             {},
             kCallTwice,
             "",
             "<stdin>:7:1: error: INCR takes 1 argument, 2 given [12]\n"
             "    7 | INCR A B\n"
             "      | ^~~~\n",
             1,
             {}},
        Case{"the column of the token, counted in characters, a tab as one",
             {"-fno-diagnostics-show-caret", "p"},
             {{"p.asm", lines({".code", "\tdone:", "   done:"})}},
             "",
             "",
             "p.asm:3:4: error: label 'done' is already placed at line 2 [13]\n",
             1,
             {{"p.asm", lines({".code", "\tdone:", "   done:"})}}},
        Case{"after a long line the lines are still those of the file",
             {"-Wno-long-line", "l.asm"},
             {{"l.asm", kLongLine}},
             "",
             "",
             "l.asm:4:1: error: label 'x' is already placed at line 3 [13]\n"
             "    4 | x:\n"
             "      | ^~\n",
             1,
             {{"l.asm", kLongLine}}},
        Case{"a diagnostic raised in an expansion: at the body line, then the call",
             {"-fno-caret", "p"},
             {{"p.asm", repeat_calls(28)}},
             "",
             "",
             "p.asm:2:1: error: label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
             "taken [16]\np.asm:33:1: note: in expansion of macro 'R'\n",
             1,
             {{"p.asm", repeat_calls(28)}}},
        Case{"the chain of notes, one a level, innermost first",
             {"c.asm"},
             {{"c.asm", three_levels()}},
             "",
             "",
             "c.asm:2:1: error: label 'q' cannot be placed again: 'q' and 'qa' to 'qz' are all "
             "taken [16]\n"
             "    2 | X:\n"
             "      | ^~\n"
             "c.asm:5:3: note: in expansion of macro 'M'\n"
             "    5 |   M X\n"
             "      |   ^\n"
             "c.asm:8:9: note: in expansion of macro 'T'\n"
             "    8 |         T X\n"
             "      |         ^\n"
             "c.asm:38:5: note: in expansion of macro 'U'\n"
             "   38 |     U q\n"
             "      |     ^\n",
             1,
             {{"c.asm", three_levels()}}},
        Case{"the first '.code' is the one named",
             {"-fno-caret", "p"},
             {{"p.asm", lines({".code", "LOAD a", ".code", "macro M X", "mend M"})}},
             "",
             "",
             "p.asm:4:1: error: macro 'M' is defined after '.code' at line 1 [14]\n",
             1,
             {{"p.asm", lines({".code", "LOAD a", ".code", "macro M X", "mend M"})}}},
        Case{"colour on demand",
             {"--color=always", "-fno-caret", "p"},
             {{"p.asm", kCallTwice}},
             "",
             "",
             "\033[01m\033[Kp.asm:7:1:\033[m\033[K \033[01;31m\033[Kerror:\033[m\033[K INCR takes "
             "1 argument, 2 given [\033[01;31m\033[K12\033[m\033[K]\n",
             1,
             {{"p.asm", kCallTwice}}},
        Case{"a macro calling itself: the stop's number, and the body line that recursed",
             {"p"},
             {{"p.asm", lines({"macro R X", "LOAD X", "R X", "mend R", ".code", "R A"})}},
             "",
             "",
             "p.asm:6:1: error: calls nested too deep: calling 'R' would pass the 49 entries of "
             "the parameter stack [17]\n"
             "    6 | R A\n"
             "      | ^\n"
             "p.asm:3:1: note: 'R' calls itself\n"
             "    3 | R X\n"
             "      | ^\n",
             2,
             {{"p.asm", lines({"macro R X", "LOAD X", "R X", "mend R", ".code", "R A"})}}},
        Case{"two macros calling each other",
             {"-fno-caret", "p"},
             {{"p.asm", lines({"macro A X", "B X", "mend A", "macro B X", "A X", "mend B", ".code",
                               "A v"})}},
             "",
             "",
             "p.asm:8:1: error: calls nested too deep: calling 'A' would pass the 49 entries of "
             "the parameter stack [17]\n"
             "p.asm:5:1: note: 'A' calls itself, through 'B'\n",
             2,
             {{"p.asm", lines({"macro A X", "B X", "mend A", "macro B X", "A X", "mend B", ".code",
                               "A v"})}}},
        Case{"calls nested too deep without recursion",
             {"-fno-caret", "p"},
             {{"p.asm", chain_of(17)}},
             "",
             "",
             "p.asm:53:1: error: calls nested too deep: calling 'M17' would pass the 49 entries "
             "of the parameter stack [17]\n"
             "p.asm:47:1: note: 'M16' calls 'M17' here, 16 calls deep\n",
             2,
             {{"p.asm", chain_of(17)}}},
        Case{"a stray mend",
             {"-fno-caret", "p"},
             {{"p.asm", lines({".code", "  mend"})}},
             "",
             "",
             "p.asm:2:3: error: 'mend' outside any macro definition [18]\n",
             2,
             {{"p.asm", lines({".code", "  mend"})}}},
        Case{"-Werror: a warning fails the run, and nothing is written",
             {"-Werror", "-fno-caret", "p"},
             {{"p.asm", lines({".code", "STOP ; halt"})}, {"aa.yy", kOld}},
             "",
             "",
             "p.asm:2:6: error: ';' starts a comment but is copied as the operand of 'STOP'; "
             "write the comment on a line of its own [-Werror=comment-operand]\n",
             1,
             {{"p.asm", lines({".code", "STOP ; halt"})}, {"aa.yy", kOld}}},
        Case{"-Werror with the warning turned off",
             {"-Werror", "-Wno-comment-operand", "-o-", "p"},
             {{"p.asm", lines({".code", "STOP ; halt"})}},
             "",
             crlf(" .code\t\t\nSTOP\t\t;\n"),
             "",
             0,
             {{"p.asm", lines({".code", "STOP ; halt"})}},
             true}));

// A warning of each kind, and the same run with it turned off (-Wno-NAME):
// the source, the warning's lines on standard error, the status either way.
struct WarningRow {
  const char* name;
  std::string source;
  std::string warning;
  int status = 0;
  std::string other;  // what standard error holds besides the warning
};

std::vector<Case> warning_cases() {
  const std::vector<WarningRow> rows = {
      {"long-line",
       lines({".code", "LOAD " + std::string(80, 'x')}),
       "p.asm:2:80: warning: line longer than 78 characters: the 79-character read cuts it here, "
       "and the rest is read as a line of its own [-Wlong-line]\n",
       0,
       {}},
      {"comment-operand",
       lines({".code", "STOP ; halt"}),
       "p.asm:2:6: warning: ';' starts a comment but is copied as the operand of 'STOP'; write "
       "the comment on a line of its own [-Wcomment-operand]\n",
       0,
       {}},
      {"open-definition",
       lines({"macro OPEN X", "LOAD X", ".code X"}),
       "p.asm:1:7: warning: definition of 'OPEN' has no 'mend OPEN' before the end of the "
       "source; every line after its header went into its body [-Wopen-definition]\n",
       0,
       {}},
      {"missing-code",
       lines({"LOAD a"}),
       "p.asm: warning: no '.code' line in the source [-Wmissing-code]\n",
       0,
       {}},
      {"unknown-mnemonic",
       lines({"macro INCR X", "LOAD X", "mend INCR", ".code", "INCRR a", "LOAD b"}),
       "p.asm:5:1: warning: unknown mnemonic 'INCRR': no mnemonic, no macro; did you mean "
       "'INCR'? [-Wunknown-mnemonic]\n",
       0,
       {}},
      {"unknown-mnemonic", lines({".code", "X DB 5"}),
       "p.asm:2:1: warning: unknown mnemonic 'X': no mnemonic, no macro; a label is written "
       "'X:' on a line of its own [-Wunknown-mnemonic]\n",
       0,
       "p.asm:2:6: warning: '5' is dropped: a line holds a mnemonic and one operand "
       "[-Wdropped-token]\n"},
      {"unknown-mnemonic",
       lines({"macro M X", "LAOD X", "mend M", ".code"}),
       "p.asm:2:1: warning: unknown mnemonic 'LAOD': no mnemonic, no macro; did you mean "
       "'LOAD'? [-Wunknown-mnemonic]\n",
       0,
       {}},
      {"call-before-definition",
       lines({"  INCR a", "macro INCR X", "LOAD X", "mend INCR", ".code", "INCR b"}),
       "p.asm:1:3: warning: 'INCR' is defined at line 2, after this line; the line is copied as "
       "an instruction [-Wcall-before-definition]\n",
       0,
       {}},
      {"dropped-token",
       lines({".code", "ADD one, two"}),
       "p.asm:2:10: warning: 'two' is dropped: a line holds a mnemonic and one operand "
       "[-Wdropped-token]\n",
       0,
       {}},
      {"later-macro",
       lines({"macro A X", "B X", "mend A", "macro B X Y", "LOAD Y", "mend B", ".code", "A v",
              "A w"}),
       "p.asm:2:1: warning: 'B' takes 2 arguments but gets 1 here: it is defined at line 4, "
       "after this body line, so the line was not checked as a call [-Wlater-macro]\n"
       "p.asm:8:1: note: in expansion of macro 'A'\n",
       0,
       {}},
      {"suffix-clash",
       lines({"macro L X", "X:", "mend L", ".code", "loopa:", "L loop", "L loop"}),
       "p.asm:2:1: warning: label 'loopa', placed by 'L', is placed already at line 5; its "
       "suffix makes a name that is taken [-Wsuffix-clash]\n"
       "p.asm:7:1: note: in expansion of macro 'L'\n",
       0,
       {}},
      {"duplicate-parameter",
       lines({"macro M X X", "LOAD X", "mend M", ".code"}),
       "p.asm:1:11: warning: parameter 'X' of 'M' is given twice; the body's 'X' stands for the "
       "first [-Wduplicate-parameter]\n",
       0,
       {}},
      {"literal-reference",
       lines({"macro M X", "LOAD #1", "mend M", ".code", "M v"}),
       "p.asm:2:6: warning: '#1' in the body of 'M' stands for argument 1 of each call, not for "
       "the text '#1' [-Wliteral-reference]\n",
       0,
       {}},
  };
  // The titles live as long as the cases.
  static std::vector<std::string> titles;
  titles.reserve(2 * rows.size());
  std::vector<Case> cases;
  for (const WarningRow& row : rows) {
    std::string off = "-Wno-" + std::string(row.name);
    for (bool on : {true, false}) {
      titles.push_back(std::string(row.name) + (on ? " on" : " off") + " (" +
                       std::to_string(titles.size() / 2) + ")");
      std::vector<std::string> args = {"-fno-caret", "p.asm"};
      if (!on) args.insert(args.begin(), off);
      std::map<std::string, std::string> after = {{"p.asm", row.source}};
      if (row.status == 0) after["aa.yy"] = "<any>";
      cases.push_back(Case{titles.back().c_str(),
                           args,
                           {{"p.asm", row.source}},
                           "",
                           "",
                           (on ? row.warning : "") + row.other,
                           row.status,
                           after});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Warnings, CommandLine, ::testing::ValuesIn(warning_cases()));

// With the line under the message: the line of a warning found once its line
// was read past is shown all the same.
INSTANTIATE_TEST_SUITE_P(
    Carets, CommandLine,
    ::testing::Values(
        Case{"a call before its definition",
             {"-o", "-", "p"},
             {{"p.asm", lines({"  INCR a", "macro INCR X", "LOAD X", "mend INCR", ".code"})}},
             "",
             crlf(" INCR\t\ta\n.code\t\t\n"),
             "p.asm:1:3: warning: 'INCR' is defined at line 2, after this line; the line is "
             "copied as an instruction [-Wcall-before-definition]\n"
             "    1 |   INCR a\n"
             "      |   ^~~~\n",
             0,
             {{"p.asm", lines({"  INCR a", "macro INCR X", "LOAD X", "mend INCR", ".code"})}},
             true},
        Case{"a long line, cut where the read cuts it",
             {"p"},
             {{"p.asm", lines({".code", "LOAD " + std::string(80, 'x')})}},
             "",
             "",
             "p.asm:2:80: warning: line longer than 78 characters: the 79-character read cuts "
             "it here, and the rest is read as a line of its own [-Wlong-line]\n"
             "    2 | LOAD " +
                 std::string(80, 'x') +
                 "\n"
                 "      | " +
                 std::string(79, ' ') + "^\n",
             0,
             {{"p.asm", lines({".code", "LOAD " + std::string(80, 'x')})}, {"aa.yy", "<any>"}}},
        Case{"-w and the caret's option together",
             {"-w", "-fno-caret", "p"},
             {{"p.asm", lines({".code", "STOP ; halt", "X DB 5"})}},
             "",
             "",
             "",
             0,
             {{"p.asm", lines({".code", "STOP ; halt", "X DB 5"})}, {"aa.yy", "<any>"}}}));

// COLUMN as gcc counts it by default: display columns, a tab to the next
// stop of 8 (or -ftabstop's), a character of two or three bytes as one
// column, a wide one as two; in bytes with -fdiagnostics-column-unit=byte.
// The caret stands under the token however its line is written.
const std::string kTabbed = lines({".code", "\tLOAD\ta, b"});
const std::string kAccents = lines({".code", "d\xc3\xa9j\xc3\xa0:", "d\xc3\xa9j\xc3\xa0:"});
const std::string kWide = lines({".code", "LOAD \xe6\x97\xa5\xe6\x9c\xac x"});
const std::string kDroppedB = "'b' is dropped: a line holds a mnemonic and one operand";
const std::string kDroppedX = "'x' is dropped: a line holds a mnemonic and one operand";

INSTANTIATE_TEST_SUITE_P(
    Columns, CommandLine,
    ::testing::Values(
        Case{"a tab runs to the next stop of 8",
             {"t"},
             {{"t.asm", kTabbed}},
             "",
             "",
             "t.asm:2:20: warning: " + kDroppedB + " [-Wdropped-token]\n" +
                 "    2 |         LOAD    a, b\n" + "      |                    ^\n",
             0,
             {{"t.asm", kTabbed}, {"aa.yy", "<any>"}}},
        Case{"in bytes a tab is one column; the caret stays under the token",
             {"-fdiagnostics-column-unit=byte", "t"},
             {{"t.asm", kTabbed}},
             "",
             "",
             "t.asm:2:10: warning: " + kDroppedB + " [-Wdropped-token]\n" +
                 "    2 |         LOAD    a, b\n" + "      |                    ^\n",
             0,
             {{"t.asm", kTabbed}, {"aa.yy", "<any>"}}},
        Case{"-ftabstop=4 for the column and the line shown",
             {"-ftabstop=4", "t"},
             {{"t.asm", kTabbed}},
             "",
             "",
             "t.asm:2:16: warning: " + kDroppedB + " [-Wdropped-token]\n" +
                 "    2 |     LOAD    a, b\n" + "      |                ^\n",
             0,
             {{"t.asm", kTabbed}, {"aa.yy", "<any>"}}},
        Case{"display columns without the caret",
             {"-fno-caret", "-w", "-Werror=dropped-token", "t"},
             {{"t.asm", kTabbed}},
             "",
             "",
             "t.asm:2:20: error: " + kDroppedB + " [-Werror=dropped-token]\n",
             1,
             {{"t.asm", kTabbed}}},
        Case{"a name of two-byte characters: one column each, under the caret",
             {"u"},
             {{"u.asm", kAccents}},
             "",
             "",
             "u.asm:3:1: error: label 'd\xc3\xa9j\xc3\xa0' is already placed at line 2 [13]\n"
             "    3 | d\xc3\xa9j\xc3\xa0:\n"
             "      | ^~~~~\n",
             1,
             {{"u.asm", kAccents}}},
        Case{"wide characters take two columns",
             {"w"},
             {{"w.asm", kWide}},
             "",
             "",
             "w.asm:2:11: warning: " + kDroppedX + " [-Wdropped-token]\n" +
                 "    2 | LOAD \xe6\x97\xa5\xe6\x9c\xac x\n" + "      |           ^\n",
             0,
             {{"w.asm", kWide}, {"aa.yy", "<any>"}}},
        Case{"wide characters in bytes",
             {"-fdiagnostics-column-unit=byte", "-fno-caret", "w"},
             {{"w.asm", kWide}},
             "",
             "",
             "w.asm:2:13: warning: " + kDroppedX + " [-Wdropped-token]\n",
             0,
             {{"w.asm", kWide}, {"aa.yy", "<any>"}}}));

// -fdiagnostics-format=json and =sarif: one document on standard error at
// the end, gcc's fields, every column unit given in JSON and code points in
// SARIF; the notes of the calls as children and related locations; a stop
// before the pass in the document too.
const std::string kPlacedTwice = lines({"macro M X", "X:", "mend M", ".code", "M q", "\tq:"});

INSTANTIATE_TEST_SUITE_P(
    Formats, CommandLine,
    ::testing::Values(
        Case{"json: an error with its note, and a warning of two columns",
             {"-fdiagnostics-format=json", "-fdiagnostics-column-unit=byte", "w"},
             {{"w.asm", lines({".code", "LOAD \xe6\x97\xa5\xe6\x9c\xac xy"})}},
             "",
             "",
             "[{\"kind\": \"warning\", \"message\": \"'xy' is dropped: a line holds a mnemonic and "
             "one operand\", \"option\": \"-Wdropped-token\", \"locations\": [{\"caret\": "
             "{\"file\": \"w.asm\", \"line\": 2, \"display-column\": 11, \"byte-column\": 13, "
             "\"column\": 13}, \"finish\": {\"file\": \"w.asm\", \"line\": 2, \"display-column\": "
             "12, \"byte-column\": 14, \"column\": 14}}], \"children\": [], \"column-origin\": 1, "
             "\"escape-source\": false}]\n",
             0,
             {{"w.asm", lines({".code", "LOAD \xe6\x97\xa5\xe6\x9c\xac xy"})}, {"aa.yy", "<any>"}}},
        Case{"json: a diagnostic on a tab-indented line, its number as the code",
             {"-fdiagnostics-format=json", "n"},
             {{"n.asm", kPlacedTwice}},
             "",
             "",
             "[{\"kind\": \"error\", \"message\": \"label 'q' is already placed by the "
             "expansion of 'M' at line 5\", "
             "\"code\": 13, \"locations\": [{\"caret\": {\"file\": \"n.asm\", \"line\": 6, "
             "\"display-column\": 9, \"byte-column\": 2, \"column\": 9}, \"finish\": {\"file\": "
             "\"n.asm\", \"line\": 6, \"display-column\": 10, \"byte-column\": 3, \"column\": "
             "10}}], "
             "\"children\": [], \"column-origin\": 1, \"escape-source\": false}]\n",
             1,
             {{"n.asm", kPlacedTwice}}},
        Case{
            "sarif: results with rules, related locations for the calls",
            {"-fdiagnostics-format=sarif", "c.asm"},
            {{"c.asm", three_levels()}},
            "",
            "",
            "{\"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/"
            "schemas/sarif-schema-2.1.0.json\", \"version\": \"2.1.0\", \"runs\": [{\"tool\": "
            "{\"driver\": {\"name\": \"macro_30\", \"fullName\": \"macro_30 1.0\", \"version\": "
            "\"1.0\", \"rules\": [{\"id\": \"16\"}]}}, \"invocations\": [{\"executionSuccessful\": "
            "true}], \"columnKind\": \"unicodeCodePoints\", \"results\": [{\"ruleId\": \"16\", "
            "\"level\": \"error\", \"message\": {\"text\": \"label 'q' cannot be placed again: 'q' "
            "and 'qa' to 'qz' are all taken\"}, \"locations\": [{\"physicalLocation\": "
            "{\"artifactLocation\": {\"uri\": \"c.asm\"}, \"region\": {\"startLine\": 2, "
            "\"startColumn\": 1, \"endColumn\": 3}}}], \"relatedLocations\": [{\"id\": 0, "
            "\"physicalLocation\": {\"artifactLocation\": {\"uri\": \"c.asm\"}, \"region\": "
            "{\"startLine\": 5, \"startColumn\": 3, \"endColumn\": 4}}, \"message\": {\"text\": "
            "\"in expansion of macro 'M'\"}}, {\"id\": 1, \"physicalLocation\": "
            "{\"artifactLocation\": {\"uri\": \"c.asm\"}, \"region\": {\"startLine\": 8, "
            "\"startColumn\": 2, \"endColumn\": 3}}, \"message\": {\"text\": \"in expansion of "
            "macro 'T'\"}}, {\"id\": 2, \"physicalLocation\": {\"artifactLocation\": {\"uri\": "
            "\"c.asm\"}, \"region\": {\"startLine\": 38, \"startColumn\": 5, \"endColumn\": 6}}, "
            "\"message\": {\"text\": \"in expansion of macro 'U'\"}}]}]}]}\n",
            1,
            {{"c.asm", three_levels()}}}));

// The system's reason in a structured document too: the POSIX system's text,
// which the Windows build words in its own way.
INSTANTIATE_TEST_SUITE_P(
    SystemReasonsInDocuments, CommandLine,
    ::testing::Values(Case{
        "sarif: a source that cannot be opened, the run not successful",
        {"-fdiagnostics-format=sarif", "gone"},
        {},
        "",
        "",
        "{\"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/"
        "schemas/sarif-schema-2.1.0.json\", \"version\": \"2.1.0\", \"runs\": [{\"tool\": "
        "{\"driver\": {\"name\": \"macro_30\", \"fullName\": \"macro_30 1.0\", \"version\": "
        "\"1.0\", \"rules\": []}}, \"invocations\": [{\"executionSuccessful\": false}], "
        "\"columnKind\": \"unicodeCodePoints\", \"results\": [{\"level\": \"error\", "
        "\"message\": {\"text\": \"gone.asm: No such file or directory (nor is there a file "
        "'gone')\"}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": "
        "\"gone\"}}}]}]}]}\n",
        2,
        {}}));

// gcc's -Werror=NAME and -Wno-error=NAME decide for one warning; an unknown
// -Wno-NAME changes nothing.
INSTANTIATE_TEST_SUITE_P(
    WarningsAsErrors, CommandLine,
    ::testing::Values(
        Case{"-Werror=NAME fails the run for that warning alone",
             {"-fno-caret", "-Werror=dropped-token", "p"},
             {{"p.asm", lines({".code", "STOP ; halt", "ADD a b"})}},
             "",
             "",
             "p.asm:2:6: warning: ';' starts a comment but is copied as the operand of 'STOP'; "
             "write the comment on a line of its own [-Wcomment-operand]\n"
             "p.asm:3:7: error: 'b' is dropped: a line holds a mnemonic and one operand "
             "[-Werror=dropped-token]\n",
             1,
             {{"p.asm", lines({".code", "STOP ; halt", "ADD a b"})}}},
        Case{"-Wno-error=NAME keeps that one a warning under -Werror",
             {"-fno-caret", "-Werror", "-Wno-error=dropped-token", "-Wno-frobnicate", "p"},
             {{"p.asm", lines({".code", "ADD a b"})}},
             "",
             "",
             "p.asm:2:7: warning: 'b' is dropped: a line holds a mnemonic and one operand "
             "[-Wdropped-token]\n"
             "macro_30: note: unrecognized command-line option '-Wno-frobnicate' may have been "
             "intended to silence earlier diagnostics\n",
             0,
             {{"p.asm", lines({".code", "ADD a b"})}, {"aa.yy", crlf(" .code\t\t\nADD\t\ta\n")}}},
        Case{"an unknown -Wno-NAME says nothing when nothing else is said",
             {"-Wno-frobnicate", "p"},
             {{"p.asm", lines({".code", "ADD a"})}},
             "",
             "",
             "",
             0,
             {{"p.asm", lines({".code", "ADD a"})}, {"aa.yy", crlf(" .code\t\t\nADD\t\ta\n")}}}));

// The errors shown on standard error: each with its notes and the lines
// under it counts as one; past the number, one line says how many more.
INSTANTIATE_TEST_SUITE_P(
    ErrorLimit, CommandLine,
    ::testing::Values(
        Case{"--max-errors=2 shows two errors, then how many more there were",
             {"-fno-caret", "--max-errors=2", "p"},
             {{"p.asm", placed_again(6)}},
             "",
             "",
             placed_again_errors(3, 4) + "p.asm: note: 3 more errors not shown (--max-errors=2)\n",
             1,
             {{"p.asm", placed_again(6)}}},
        Case{"at most 50 errors unless told",
             {"-fno-caret", "p"},
             {{"p.asm", placed_again(61)}},
             "",
             "",
             placed_again_errors(3, 52) +
                 "p.asm: note: 10 more errors not shown (--max-errors=50)\n",
             1,
             {{"p.asm", placed_again(61)}}},
        Case{"--max-errors=0 shows every error",
             {"-fno-caret", "--max-errors=0", "p"},
             {{"p.asm", placed_again(61)}},
             "",
             "",
             placed_again_errors(3, 62),
             1,
             {{"p.asm", placed_again(61)}}},
        Case{"an error with its line and caret, and its notes, counts as one",
             {"--max-errors=1", "p"},
             {{"p.asm", lines({"macro M X", "X:", "mend M", ".code", "M a", "a:", "a:"})}},
             "",
             "",
             "p.asm:6:1: error: label 'a' is already placed by the expansion of 'M' at line 5 "
             "[13]\n"
             "    6 | a:\n"
             "      | ^~\n"
             "p.asm: note: 1 more error not shown (--max-errors=1)\n",
             1,
             {{"p.asm", lines({"macro M X", "X:", "mend M", ".code", "M a", "a:", "a:"})}}},
        Case{"-Werror: a warning counts as an error",
             {"-Werror", "-fno-caret", "--max-errors=1", "p"},
             {{"p.asm", lines({".code", "STOP ; halt", "STOP ; again"})}},
             "",
             "",
             "p.asm:2:6: error: ';' starts a comment but is copied as the operand of 'STOP'; "
             "write the comment on a line of its own [-Werror=comment-operand]\n"
             "p.asm: note: 1 more error not shown (--max-errors=1)\n",
             1,
             {{"p.asm", lines({".code", "STOP ; halt", "STOP ; again"})}}}));

// What only a POSIX system has: /dev/stdout, and a symbolic link that leads
// nowhere yet, which is followed as open(2) follows it (Windows tells no
// path for one, and replaces the link).
INSTANTIATE_TEST_SUITE_P(
    PosixFiles, CommandLine,
    ::testing::Values(
        Case{"a link that leads nowhere yet makes its file",
             {"prog"},
             {{"prog.asm", kProg}, {"aa.yy", "<link:made>"}},
             "",
             "",
             "",
             0,
             {{"prog.asm", kProg}, {"aa.yy", "<link:made>"}, {"made", kProgText}}},
        Case{"-o /dev/stdout gets nothing from a run with a diagnostic after megabytes of text",
             {"-fno-caret", "-o", "/dev/stdout", "p"},
             {{"p.asm", kLateError}},
             "",
             "",
             "p.asm:50008:1: error: label 'A' is already placed at line 50007 [13]\n",
             1,
             {{"p.asm", kLateError}}},
        Case{"-o /dev/stdout gets the text after the verdict",
             {"-o", "/dev/stdout", "p"},
             {{"p.asm", kNoLateError}},
             "",
             crlf(incr_text(50000) + "A:\n"),
             "",
             0,
             {{"p.asm", kNoLateError}},
             true},
        Case{"-o - and -l /dev/stdout: standard output for both, under two names",
             {"-o", "-", "-l", "/dev/stdout", "p"},
             {{"p.asm", kProg}},
             "",
             "",
             "macro_30: standard output: is named for both the output and the listing\n",
             2,
             {{"p.asm", kProg}}},
        Case{"-o /dev/stdout and -l -: standard output for both, under two names",
             {"-o", "/dev/stdout", "-l", "-", "p"},
             {{"p.asm", kProg}},
             "",
             "",
             "macro_30: standard output: is named for both the output and the listing\n",
             2,
             {{"p.asm", kProg}}}));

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
             "macro_30: invalid diagnostic number '99' (give 1 to 19 or a warning's name)\n" + kTry,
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
  RunResult warning = run_program(dir, "", {"--explain=unknown-mnemonic"});
  EXPECT_EQ(warning.status, 0);
  EXPECT_TRUE(warning.output.starts_with("[-Wunknown-mnemonic] ")) << warning.output;
  EXPECT_EQ(warning.error, "");
  EXPECT_EQ(dir.listing(), "");
}

// The line numbers the diagnostics name, in order: "Error (007)" in the
// dialogue; in the command-line mode the line of the source the pass stood
// at, which for one raised in an expansion is that of the last note (the
// outermost call).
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
  // "P.asm:LINE:COLUMN: error: ... [N]", N a diagnostic's number; a fatal
  // stop's is above them.
  auto line_of = [](const std::string& line) { return std::stol(line.substr(line.find(':') + 1)); };
  bool in_diagnostic = false;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    if (in_diagnostic && line.find(": note: in expansion of macro ") != std::string::npos) {
      found.back() = line_of(line);
      continue;
    }
    in_diagnostic = false;
    std::size_t open = line.rfind(" [");
    if (line.find(": error: ") == std::string::npos || open == std::string::npos) continue;
    int number = std::atoi(line.c_str() + open + 2);
    if (number < 1 || number > 16) continue;
    found.push_back(line_of(line));
    in_diagnostic = true;
  }
  return found;
}

// True when every line of the source is a line the pass reads whole: at most
// 78 characters, no NUL and no Ctrl-Z, so that the lines as the pass counts
// them are those of the file.
bool read_whole(const std::string& source) {
  std::size_t characters = 0;
  for (char c : source) {
    if (c == '\0' || c == '\x1a') return false;
    if (c == '\n') {
      characters = 0;
    } else if (c != '\r' && ++characters > 78) {
      return false;
    }
  }
  return true;
}

// The same pass under both faces: for every shipped example and fuzz corpus
// input, the same status, the same aa.yy bytes and the same diagnostics,
// at the same lines when the file's lines are those the pass counts.
TEST(CommandLineTexts, TheSamePassAsTheDialogue) {
  std::vector<std::pair<std::string, std::string>> sources = shipped_sources();
  for (const auto& [path, source] : sources) {
    SCOPED_TRACE(path);
    TempDir dialogue_dir;
    dialogue_dir.write("P.asm", source);
    RunResult dialogue = run_program(dialogue_dir, "P\n");
    TempDir line_dir;
    line_dir.write("P.asm", source);
    RunResult line = run_program(line_dir, "", {"-w", "-fno-caret", "P.asm"});
    EXPECT_EQ(line.status, dialogue.status);
    EXPECT_EQ(line_dir.read("aa.yy"), dialogue_dir.read("aa.yy"));
    std::vector<long> in_dialogue = diagnostic_lines(dialogue.output, true);
    std::vector<long> on_the_line = diagnostic_lines(line.error, false);
    EXPECT_EQ(on_the_line.size(), in_dialogue.size());
    if (read_whole(source)) {
      EXPECT_EQ(on_the_line, in_dialogue);
    }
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

// A FIFO as output gets nothing from a run with a diagnostic, however much
// text came before it, and the whole text from a clean run, after the
// verdict.
TEST(CommandLineTexts, AFifoGetsNothingFromAFailedRun) {
  for (const auto& [source, status, text] :
       {std::tuple{kLateError, 1, std::string()},
        std::tuple{kNoLateError, 0, crlf(incr_text(50000) + "A:\n")}}) {
    TempDir dir;
    dir.write("p.asm", source);
    std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Read and written here, so the program's open finds a reader and the
    // reading never meets an end of file before the program is done.
    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::atomic<bool> done = false;
    std::string got;
    std::thread reader([&] {
      char buffer[65536];
      for (;;) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 20);
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          got.append(buffer, static_cast<std::size_t>(n));
        } else if (done) {
          break;
        }
      }
    });
    RunResult run = run_program(dir, "", {"-o", "fifo", "p"});
    done = true;
    reader.join();
    close(fd);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
    EXPECT_EQ(dir.listing(), "fifo p.asm");
  }
}

// An output replaced keeps its permissions, not those of a new file, and
// its owner where the user may set it (run as the superuser: another user's
// file stays theirs).
TEST(CommandLineTexts, AReplacedOutputKeepsItsModeAndOwner) {
  TempDir dir;
  dir.write("p.asm", kProg);
  dir.write("out.yy", kOld);
  std::string out = (dir.path() / "out.yy").string();
  ASSERT_EQ(chmod(out.c_str(), 0600), 0);
  constexpr uid_t kOther = 65534;
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(out.c_str(), kOther, kOther), 0);
  }
  RunResult run = run_program(dir, "", {"-o", "out.yy", "p"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.yy"), kProgText);
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(status.st_uid, kOther);
    EXPECT_EQ(status.st_gid, kOther);
  }
  EXPECT_EQ(dir.listing(), "out.yy p.asm");
}

// An output the user may write, in a folder that takes no new file: written
// in place after the verdict; a failed run leaves it as it was. Permissions
// hold no superuser back, so as root the program runs as the user nobody.
TEST(CommandLineTexts, AWritableOutputInAFolderThatTakesNoNewFile) {
  TempDir dir;
  dir.write("p.asm", kProg);
  dir.write("bad.asm", kCallTwice);
  dir.write("out.yy", kOld);
  fs::permissions(dir.path() / "out.yy", fs::perms(0666));
  fs::permissions(dir.path(), fs::perms(0555));
  std::string program = program_command();
  std::string as_user;
  if (geteuid() == 0) {
    as_user = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    if (shell(dir, as_user + program + " --version >/dev/null 2>&1") != 0) {
      fs::permissions(dir.path(), fs::perms(0755));
      GTEST_SKIP() << "run as root, and the user nobody cannot run " << program << " in "
                   << dir.path() << " here (setpriv missing, or a folder on the way closed)";
    }
  }
  int failed = shell(dir, as_user + program + " -o out.yy bad 2>/dev/null");
  std::string after_failed = dir.read("out.yy");
  int written = shell(dir, as_user + program + " -o out.yy p");
  std::string after_written = dir.read("out.yy");
  fs::permissions(dir.path(), fs::perms(0755));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(after_failed, kOld);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(after_written, kProgText);
  EXPECT_EQ(dir.listing(), "bad.asm out.yy p.asm");
}

// The outputs of an unprivileged user (as the superuser, the program runs as
// the user nobody, in a folder of its own): another user's file that the
// user may write, in a folder with the sticky bit, is written in place, as
// it cannot be replaced, and stays its owner's; a replaced file of the
// user's own keeps its set-user-ID, set-group-ID and sticky bits, which its
// writing clears.
TEST(CommandLineTexts, OutputsOfAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser, to make files of two users";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    mode_t folder;
    uid_t owner;  // of out.yy
    mode_t mode;  // of out.yy, before and after
  };
  const Case cases[] = {
      {"another user's file in a sticky folder", 01777, 0, 0666},
      {"the user's set-user-ID file", 0755, kNobody, 04755},
      {"the user's set-group-ID file", 0755, kNobody, 02755},
      {"the user's file with the sticky bit", 0755, kNobody, 01755},
  };
  const std::string as_user = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  std::string program = program_command();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("p.asm", kProg);
    dir.write("out.yy", kOld);
    std::string out = (dir.path() / "out.yy").string();
    ASSERT_EQ(chown(dir.path().c_str(), c.folder == 01777 ? 0 : kNobody, kNobody), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.folder), 0);
    ASSERT_EQ(chown(out.c_str(), c.owner, c.owner == 0 ? 0 : kNobody), 0);
    ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
    if (shell(dir, as_user + program + " --version >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "the user nobody cannot run " << program << " in " << dir.path()
                   << " here (setpriv missing, or a folder on the way closed)";
    }
    EXPECT_EQ(shell(dir, as_user + program + " -o out.yy p 2>err"), 0);
    EXPECT_EQ(dir.read("err"), "");
    EXPECT_EQ(dir.read("out.yy"), kProgText);
    struct stat status {};
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.owner);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(dir.listing(), "err out.yy p.asm");
  }
}

// A write error of standard output, whatever it carries, is reported with
// the system's own reason and leaves no other output written.
TEST(CommandLineTexts, AFullStandardOutputLeavesNoOutputWritten) {
  TempDir dir;
  dir.write("p.asm", kProg);
  std::string program = program_command();
  EXPECT_EQ(shell(dir, program + " -l - -o p.yy p >/dev/full 2>err"), 2);
  EXPECT_EQ(dir.read("err"), "macro_30: write error: No space left on device\n");
  EXPECT_EQ(shell(dir, program + " -o - -l p.lst p >/dev/full 2>err"), 2);
  EXPECT_EQ(dir.read("err"), "macro_30: write error: No space left on device\n");
  EXPECT_EQ(dir.listing(), "err p.asm");
}

// A failure that shows only when an output is written to its end (here the
// listing past the file size limit, its signal ignored) comes before any
// output is put in place or sent: nothing on standard output, no file
// replaced, no temporary file left.
TEST(CommandLineTexts, AFailureAtTheEndOfAnOutputLeavesNoneWritten) {
  const std::string kLimited = "trap '' XFSZ; ulimit -f 1; ";
  for (const char* outputs : {"-o - -l p.lst", "-o out.yy -l p.lst", "-l p.lst -o out.yy"}) {
    SCOPED_TRACE(outputs);
    TempDir dir;
    dir.write("p.asm", kProg);
    dir.write("out.yy", kOld);
    std::string program = program_command();
    EXPECT_EQ(shell(dir, kLimited + program + " " + outputs + " p >out 2>err"), 2);
    EXPECT_EQ(dir.read("out"), "");
    EXPECT_EQ(dir.read("err"), "macro_30: p.lst: File too large\n");
    EXPECT_EQ(dir.read("out.yy"), kOld);
    EXPECT_EQ(dir.listing(), "err out out.yy p.asm");
  }
}

// A FIFO as the source, opened before its writer: the run waits for the
// writer, as cat does, and expands what it writes.
TEST(CommandLineTexts, AFifoSourceWaitsForItsWriter) {
  TempDir dir;
  std::string fifo = (dir.path() / "p.asm").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunResult run;
  std::thread program([&] { run = run_program(dir, "", {"-o", "out.yy", "p.asm"}); });
  // Opens once the program reads (a FIFO without a reader refuses a writer
  // that does not wait); a program that met an end at once and went is
  // never there.
  int writer = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (writer < 0) {
    ADD_FAILURE() << "the program never opened the FIFO, or went at once";
    writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // lets a waiting open go
  } else {
    EXPECT_EQ(write(writer, kProg.data(), kProg.size()), static_cast<ssize_t>(kProg.size()));
  }
  close(writer);
  program.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(dir.read("out.yy"), kProgText);
  EXPECT_EQ(dir.listing(), "out.yy p.asm");
}

// A pipe named as a file (a shell's process substitution) is read as given,
// and standard input that cannot be read tells why.
TEST(CommandLineTexts, PipesAndStandardInputAsGiven) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  TempDir dir;
  dir.write("p.asm", kProg);
  std::string program = program_command();
  dir.write("substitution.sh", program + " -o out <(cat p.asm) 2>err\n");
  EXPECT_EQ(shell(dir, "bash substitution.sh"), 0);
  EXPECT_EQ(dir.read("out"), kProgText);
  EXPECT_EQ(dir.read("err"), "");
  EXPECT_EQ(shell(dir, "mkdir d && " + program + " - <d 2>err"), 2);
  EXPECT_EQ(dir.read("err"), "macro_30: <stdin>: Is a directory\n");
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
