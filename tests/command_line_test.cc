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
    if (entry.is_symlink()) {
      after[name] = kLink + fs::read_symlink(entry.path()).string() + ">";
    } else {
      after[name] = entry.is_directory() ? "<dir>" : dir.read(name);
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
        "p.asm:" + std::to_string(line) + ": error: label 'A' is already placed at line 2 [13]\n";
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
             {{"p.asm", lines({".code", "mend"})}}},
        Case{"--max-errors=2 shows two errors, then how many more there were",
             {"--max-errors=2", "p"},
             {{"p.asm", placed_again(6)}},
             "",
             "",
             placed_again_errors(3, 4) + "p.asm: note: 3 more errors not shown (--max-errors=2)\n",
             1,
             {{"p.asm", placed_again(6)}}},
        Case{"at most 50 errors unless told",
             {"p"},
             {{"p.asm", placed_again(61)}},
             "",
             "",
             placed_again_errors(3, 52) +
                 "p.asm: note: 10 more errors not shown (--max-errors=50)\n",
             1,
             {{"p.asm", placed_again(61)}}},
        Case{"--max-errors=0 shows every error",
             {"--max-errors=0", "p"},
             {{"p.asm", placed_again(61)}},
             "",
             "",
             placed_again_errors(3, 62),
             1,
             {{"p.asm", placed_again(61)}}}));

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
             {"-o", "/dev/stdout", "p"},
             {{"p.asm", kLateError}},
             "",
             "",
             "p.asm:50008: error: label 'A' is already placed at line 50007 [13]\n",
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
             true}));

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
