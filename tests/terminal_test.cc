// The program at a real terminal: the screen is cleared, the prompt shown,
// and the key wait after the open error runs in raw mode without echo. The
// terminal's settings come back on every way out, Ctrl-C included.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "program_runner.h"

namespace m30_test {
namespace {

using namespace std::chrono_literals;

// The program started on a new pseudo-terminal as its controlling terminal.
// The test keeps the terminal's own end open to read its settings.
class TerminalRun {
 public:
  explicit TerminalRun(const TempDir& dir) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    std::string program = program_path();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(slave_, STDERR_FILENO);
      close(master_);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool started() const { return pid_ > 0; }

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
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

  // The exit status, or 128 + signal.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& screen() const { return screen_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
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

}  // namespace
}  // namespace m30_test
