// Faults of the files around a run: what cannot be opened, created, read or
// replaced ends in a fatal stop, and never in a damaged or partial aa.yy.
// Directories stand in the way instead of permissions, so the tests hold when
// run as root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// NAME_1.asm or aa.yy that is NAME.asm under another name is the open error,
// and neither file nor aa.yy is touched: NAME_1.asm would be emptied and
// aa.yy replaced, and the source with them.
TEST(FileFaults, IntermediateFileOrOutputThatIsTheSource) {
  const std::string kSource = ".code\nSTOP\n";
  const std::string kEarlier = "earlier aa.yy\r\n";
  struct Case {
    const char* what;
    void (*link)(const fs::path& dir);
    const char* listing;
    bool intermediate_is_source;  // else there is no NAME_1.asm
    bool output_is_source;        // else aa.yy holds its earlier text
  };
  const Case cases[] = {
      {"NAME.asm a symbolic link to NAME_1.asm",
       [](const fs::path& dir) {
         fs::rename(dir / "P.asm", dir / "P_1.asm");
         fs::create_symlink("P_1.asm", dir / "P.asm");
       },
       "P.asm P_1.asm aa.yy", true, false},
      {"NAME_1.asm a symbolic link to NAME.asm",
       [](const fs::path& dir) { fs::create_symlink("P.asm", dir / "P_1.asm"); },
       "P.asm P_1.asm aa.yy", true, false},
      {"both links to one file elsewhere",
       [](const fs::path& dir) {
         fs::rename(dir / "P.asm", dir / "real");
         fs::create_symlink("real", dir / "P.asm");
         fs::create_symlink(dir / "real", dir / "P_1.asm");
       },
       "P.asm P_1.asm aa.yy real", true, false},
      {"hard links",
       [](const fs::path& dir) { fs::create_hard_link(dir / "P.asm", dir / "P_1.asm"); },
       "P.asm P_1.asm aa.yy", true, false},
      {"NAME.asm a symbolic link to aa.yy",
       [](const fs::path& dir) {
         fs::rename(dir / "P.asm", dir / "aa.yy");
         fs::create_symlink("aa.yy", dir / "P.asm");
       },
       "P.asm aa.yy", false, true},
      {"aa.yy a symbolic link to NAME.asm",
       [](const fs::path& dir) {
         fs::remove(dir / "aa.yy");
         fs::create_symlink("P.asm", dir / "aa.yy");
       },
       "P.asm aa.yy", false, true},
      {"aa.yy a hard link to NAME.asm",
       [](const fs::path& dir) {
         fs::remove(dir / "aa.yy");
         fs::create_hard_link(dir / "P.asm", dir / "aa.yy");
       },
       "P.asm aa.yy", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("P.asm", kSource);
    dir.write("aa.yy", kEarlier);
    c.link(dir.path());
    RunResult run = run_program(dir, "P\n");
    EXPECT_EQ(run.output, kEcho + kOpenError);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(dir.read("P.asm"), kSource);
    EXPECT_EQ(dir.read("P_1.asm"), c.intermediate_is_source ? kSource : "<absent>");
    EXPECT_EQ(dir.read("aa.yy"), c.output_is_source ? kSource : kEarlier);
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

// A typed name longer than 4,096 bytes is the open error, echoed as far as it
// was taken; the rest of its line is never stored.
TEST(FileFaults, NameLongerThanTheBound) {
  TempDir dir;
  RunResult run = run_program(dir, std::string(std::size_t{1} << 20, 'y') + "\n");
  EXPECT_EQ(run.output, prompt_and_echo(std::string(4096, 'y')) + kOpenError);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "");
}

// The output of the program given an endless line on standard input (the
// byte y over and over, as from `yes | tr -d '\n'`); status -1 and a test
// failure when it has not ended within a minute.
RunResult run_on_endless_line(const TempDir& dir) {
  int in[2];
  int out[2];
  RunResult result;
  if (pipe(in) != 0 || pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  std::vector<std::string> words = program_words();
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  // Writes until the program has gone and its end of the pipe with it.
  std::thread producer([fd = in[1]] {
    const std::string block(65536, 'y');
    while (write(fd, block.data(), block.size()) > 0 || errno == EINTR) {
    }
    close(fd);
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      ADD_FAILURE() << "the program still reads its endless line";
      kill(pid, SIGKILL);
      break;
    }
    char buffer[65536];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  producer.join();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = console_text(result.output);
  return result;
}

TEST(FileFaults, EndlessNameLine) {
  TempDir dir;
  RunResult run = run_on_endless_line(dir);
  EXPECT_EQ(run.output, prompt_and_echo(std::string(4096, 'y')) + kOpenError);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.listing(), "");
}

// --- a run ended by a signal while aa.yy is written --------------------------

// The program started in dir with "P\n" on standard input and its output
// thrown away, for a run that is signalled or limited while it goes. The
// file size limit applies to every file it writes; no core file is made.
// A signal given as ignored is ignored from the start, as nohup does.
class StartedRun {
 public:
  StartedRun(const TempDir& dir, rlim_t file_size_limit = RLIM_INFINITY, int ignored = 0) {
    int in[2];
    if (pipe(in) != 0) return;
    std::string program = program_path();
    pid_ = fork();
    if (pid_ == 0) {
      // Every signal's action and mask as in a fresh start: the test process
      // may ignore some (SIGPIPE), which the program would inherit.
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      if (ignored != 0) signal(ignored, SIG_IGN);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      dup2(in[0], STDIN_FILENO);
      close(in[0]);
      close(in[1]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      rlimit size{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &size);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    if (write(in[1], "P\n", 2) != 2) ADD_FAILURE() << "could not type the name";
    close(in[1]);
  }
  ~StartedRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  // The exit status, or 128 + the signal that ended the run.
  int wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Stops the run; false when it ended instead (its status is then taken).
  bool stop() {
    kill(pid_, SIGSTOP);
    int status = 0;
    while (waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) return true;
    ended_ = true;
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

bool has_temporary_file(const TempDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind(".aa.yy.", 0) == 0) return true;
  }
  return false;
}

// Waits until the run's temporary file is in the folder, then stops the run
// there; false when the run ended first, or could not be stopped.
bool stopped_while_writing(StartedRun& run, const TempDir& dir) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!has_temporary_file(dir)) {
    int status = 0;
    if (waitpid(run.pid(), &status, WNOHANG) != 0) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return run.stop();
}

// Macros M0 .. M<levels>, each calling the one below eight times, M0 giving
// two lines of about 40 bytes: 8^levels * 80 bytes of aa.yy.
std::string large_output_source(int levels) {
  std::string source = "macro M0 P\nLOAD P\nSTORE P\nmend M0\n";
  for (int k = 1; k <= levels; ++k) {
    std::string name = "M" + std::to_string(k);
    source += "macro " + name + " P\n";
    for (int i = 0; i < 8; ++i) source += "M" + std::to_string(k - 1) + " P\n";
    source += "mend " + name + "\n";
  }
  return source + ".code\nM" + std::to_string(levels) + " VARIABLE_WITH_A_LONG_NAME_0123456789\n";
}

const std::string kEarlierOutput = "earlier aa.yy\r\n";

// aa.yy past the file size limit: the system ends the run with SIGXFSZ in
// the middle of a write, and the temporary file goes with it.
TEST(SignalDuringWrite, FileSizeLimitRemovesTheTemporaryFile) {
  TempDir dir;
  dir.write("P.asm", large_output_source(5));  // about 2.6 MB of aa.yy
  dir.write("aa.yy", kEarlierOutput);
  StartedRun run(dir, 1 << 20);
  EXPECT_EQ(run.wait(), 128 + SIGXFSZ);
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm aa.yy");
  EXPECT_EQ(dir.read("aa.yy"), kEarlierOutput);
}

// The signal is sent once the temporary file is seen: the run is stopped
// there, the temporary file checked to be still in place, the signal sent
// and the run let go on.
class SignalDuringWriteOf : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringWriteOf, RemovesTheTemporaryFileAndDiesByTheSignal) {
  const int signal_number = GetParam();
  // About 170 MB of aa.yy, so the write takes a while; a run that renames
  // its file before it is caught is tried again.
  const std::string source = large_output_source(7);
  for (int attempt = 0; attempt < 5; ++attempt) {
    TempDir dir;
    dir.write("P.asm", source);
    dir.write("aa.yy", kEarlierOutput);
    StartedRun run(dir);
    if (!stopped_while_writing(run, dir)) continue;
    if (!has_temporary_file(dir)) {
      kill(run.pid(), SIGCONT);
      run.wait();
      continue;
    }
    kill(run.pid(), signal_number);
    kill(run.pid(), SIGCONT);
    EXPECT_EQ(run.wait(), 128 + signal_number);
    EXPECT_EQ(dir.listing(), "P.asm P_1.asm aa.yy");
    EXPECT_EQ(dir.read("aa.yy"), kEarlierOutput);
    return;
  }
  FAIL() << "the temporary file was never caught while the run wrote it";
}

// A signal the run was started ignoring stays ignored while the guard is
// in: the run writes all of aa.yy and leaves no temporary file.
TEST(SignalDuringWrite, SignalIgnoredFromTheStartIsLeftIgnored) {
  const std::string source = large_output_source(7);
  for (int attempt = 0; attempt < 5; ++attempt) {
    TempDir dir;
    dir.write("P.asm", source);
    dir.write("aa.yy", kEarlierOutput);
    StartedRun run(dir, RLIM_INFINITY, SIGHUP);
    if (!stopped_while_writing(run, dir)) continue;
    bool caught = has_temporary_file(dir);
    if (caught) kill(run.pid(), SIGHUP);
    kill(run.pid(), SIGCONT);
    EXPECT_EQ(run.wait(), 0);
    if (!caught) continue;
    EXPECT_EQ(dir.listing(), "P.asm P_1.asm aa.yy");
    EXPECT_NE(dir.read("aa.yy"), kEarlierOutput);
    return;
  }
  FAIL() << "the temporary file was never caught while the run wrote it";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalDuringWriteOf,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1),
                         [](const auto& info) { return "signal" + std::to_string(info.param); });

}  // namespace
}  // namespace m30_test
