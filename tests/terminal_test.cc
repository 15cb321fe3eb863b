// The program at a real terminal: the screen is cleared, the prompt shown,
// and the key wait after the open error runs in raw mode without echo. The
// terminal's settings come back on every way out: a key, Ctrl-C, any signal
// that ends the program; and a stop from the keyboard gives the terminal back
// until the program is continued, when it takes raw mode again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"

namespace m30_test {
namespace {

using namespace std::chrono_literals;

// Waits for fd to be readable, up to 10 seconds.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 10000) > 0;
}

// The program started on a new pseudo-terminal as its controlling terminal,
// as a job of a stand-in shell: the shell leads the terminal's session and
// the program runs in a process group of its own in the foreground, so a stop
// from the keyboard really stops it (the system discards such stops for a
// group with no parent in its session to continue it). The shell reports
// each stop ('S') and continue ('C') of the program, and exits with the
// program's status, or 128 + the signal that ended it. The test keeps the
// terminal's own end open to read its settings.
class TerminalRun {
 public:
  explicit TerminalRun(const TempDir& dir) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    int job_pipe[2];
    int event_pipe[2];
    if (pipe(job_pipe) != 0 || pipe(event_pipe) != 0) return;
    std::string program = program_path();
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(job_pipe[0]);
      close(event_pipe[0]);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      pid_t job = fork();
      if (job == 0) {
        // Every signal's action and mask as in a fresh session: the test
        // process may ignore some (SIGPIPE), which the program would inherit.
        for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(slave_, getpid());
        signal(SIGTTOU, SIG_DFL);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        close(slave_);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(job, job);
      if (write(job_pipe[1], &job, sizeof job) != sizeof job) _exit(125);
      for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
          if (errno == EINTR) continue;
          _exit(125);
        }
        char event = WIFSTOPPED(status) ? 'S' : WIFCONTINUED(status) ? 'C' : 0;
        if (event == 0) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        if (write(event_pipe[1], &event, 1) != 1) _exit(125);
      }
    }
    close(job_pipe[1]);
    close(event_pipe[1]);
    events_ = event_pipe[0];
    if (!readable(job_pipe[0]) || read(job_pipe[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(job_pipe[0]);
  }
  ~TerminalRun() {
    if (job_ > 0 && !exited_) kill(job_, SIGKILL);
    if (shell_ > 0 && !exited_) waitpid(shell_, nullptr, 0);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (events_ >= 0) close(events_);
  }

  bool started() const { return job_ > 0; }
  pid_t job() const { return job_; }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads the screen until it shows text (or 10 seconds pass).
  bool wait_for(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (screen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next stop ('S') or continue ('C') of the program, or 0 when it ended
  // or nothing came within 10 seconds.
  char next_event() {
    char event = 0;
    if (!readable(events_) || read(events_, &event, 1) != 1) return 0;
    return event;
  }

  // True once the terminal is in raw mode: no echo, no line editing.
  bool wait_for_raw_mode() {
    for (int i = 0; i < 100; ++i) {
      if ((local_flags() & (ECHO | ICANON)) == 0) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  tcflag_t local_flags() const {
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings.c_lflag;
  }

  bool running() {
    int status = 0;
    return waitpid(shell_, &status, WNOHANG) == 0;
  }

  // The exit status, or 128 + signal. A program still running after 30
  // seconds is killed, which gives 128 + SIGKILL.
  int wait() {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (waitpid(shell_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(job_, SIGKILL);
        waitpid(shell_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& screen() const { return screen_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  int events_ = -1;
  pid_t shell_ = -1;
  pid_t job_ = -1;
  bool exited_ = false;
  std::string screen_;
};

// Brings the program to the key wait of the open error.
void reach_key_wait(TerminalRun& run) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for("FILE NAME (.asm):-  "));
  EXPECT_EQ(run.screen().rfind("\x1b[H\x1b[2J\r\nSINGLE PASS MACRO-ASSEMBLER  :- \r\n", 0), 0u);
  run.type("NOPE\n");
  ASSERT_TRUE(run.wait_for("Input file name is = NOPE.asm "));
  ASSERT_TRUE(run.wait_for("\x1b[H\x1b[2J\r\n ERROR OPENING FILE  !!!!!! \r\n EXITING "));
  ASSERT_TRUE(run.wait_for_raw_mode());
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(run.running());  // it waits for the key
}

TEST(Terminal, KeyWaitAfterOpenErrorRestoresTheTerminal) {
  TempDir dir;
  TerminalRun run(dir);
  tcflag_t before = run.local_flags();
  reach_key_wait(run);
  run.type("x");
  EXPECT_EQ(run.wait(), 2);
  EXPECT_EQ(run.local_flags(), before);
}

TEST(Terminal, CtrlCDuringTheKeyWaitRestoresTheTerminal) {
  TempDir dir;
  TerminalRun run(dir);
  tcflag_t before = run.local_flags();
  reach_key_wait(run);
  run.type("\x03");
  EXPECT_EQ(run.wait(), 128 + SIGINT);
  EXPECT_EQ(run.local_flags(), before);
}

// Any signal that ends the program, sent during the key wait: the program
// dies by it, with the terminal as it was.
class EndingSignalAtTheKeyWait : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalAtTheKeyWait, RestoresTheTerminal) {
  const int signal_number = GetParam();
  TempDir dir;
  TerminalRun run(dir);
  tcflag_t before = run.local_flags();
  reach_key_wait(run);
  kill(run.job(), signal_number);
  EXPECT_EQ(run.wait(), 128 + signal_number);
  EXPECT_EQ(run.local_flags(), before);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EndingSignalAtTheKeyWait,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGHUP, SIGQUIT,
                                           SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGRTMIN,
                                           SIGRTMAX),
                         [](const auto& info) { return "signal" + std::to_string(info.param); });

// Ctrl-Z during the key wait stops the program with the terminal given back;
// continued (as `fg` does), it waits in raw mode again, so a key without
// Enter ends the wait.
TEST(Terminal, CtrlZAndContinueDuringTheKeyWait) {
  TempDir dir;
  TerminalRun run(dir);
  tcflag_t before = run.local_flags();
  reach_key_wait(run);
  run.type("\x1a");
  ASSERT_EQ(run.next_event(), 'S');
  EXPECT_EQ(run.local_flags(), before);
  kill(run.job(), SIGCONT);
  ASSERT_EQ(run.next_event(), 'C');
  ASSERT_TRUE(run.wait_for_raw_mode());
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(run.running());  // still waiting for the key
  run.type("x");
  EXPECT_EQ(run.wait(), 2);
  EXPECT_EQ(run.local_flags(), before);
}

// Standard error of the command-line mode run with args in dir, on a
// pseudo-terminal of its own (standard output to /dev/null), with NO_COLOR
// set to no_color unless that is null, and TERM to term unless that is null.
std::string error_on_a_terminal(const TempDir& dir, const std::vector<std::string>& args,
                                const char* no_color, const char* term = "xterm") {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "<no terminal>";
  std::string program = program_path();
  pid_t child = fork();
  if (child == 0) {
    close(master);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (no_color != nullptr) {
      setenv("NO_COLOR", no_color, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<char*> argv = {program.data()};
    std::vector<std::string> words = args;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  std::string screen;
  char buffer[4096];
  while (readable(master)) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has closed its end
    screen.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  waitpid(child, nullptr, 0);
  return screen;
}

// On a terminal the messages are coloured by default, as gcc's are, unless
// NO_COLOR is set (and not empty), TERM is unset or dumb, or --color says
// otherwise; the terminal
// shows each line feed as CR LF.
TEST(Terminal, ColourOnATerminalUnlessNoColor) {
  TempDir dir;
  dir.write("p.asm", ".code\ndone:\ndone:\n");
  const std::string plain = "p.asm:3:1: error: label 'done' is already placed at line 2 [13]\r\n";
  const std::string coloured =
      "\033[01m\033[Kp.asm:3:1:\033[m\033[K \033[01;31m\033[Kerror:\033[m\033[K label 'done' "
      "is already placed at line 2 [\033[01;31m\033[K13\033[m\033[K]\r\n";
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, nullptr), coloured);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, "1"), plain);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, ""), coloured);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "--color=always", "p"}, "1"), coloured);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "--color=never", "p"}, nullptr), plain);
  // As gcc: no colour for a terminal that TERM does not name, or names dumb.
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, nullptr, nullptr), plain);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, nullptr, ""), plain);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "p"}, nullptr, "dumb"), plain);
  EXPECT_EQ(error_on_a_terminal(dir, {"-fno-caret", "--color=always", "p"}, nullptr, nullptr),
            coloured);
}

}  // namespace
}  // namespace m30_test
