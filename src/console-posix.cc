#include "console-posix.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace m30 {

namespace {

// Set by the signal handler below; a wait it interrupted is not resumed.
volatile sig_atomic_t guarded_signal_seen = 0;

// getc on standard input, retried when a signal interrupts the read (unless it
// was one of the signals wait_key guards against).
int get_byte() {
  for (;;) {
    errno = 0;
    int c = std::getc(stdin);
    if (c != EOF || !std::ferror(stdin) || errno != EINTR) return c;
    std::clearerr(stdin);
    if (guarded_signal_seen) return EOF;
  }
}

// The state the signal handlers need while wait_key holds the terminal in raw
// mode. Only one wait is ever in progress, so file-scope state is enough.
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kGuardedCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];

struct termios saved_terminal;
struct sigaction previous_actions[kGuardedCount];
volatile sig_atomic_t installed[kGuardedCount];

// Puts the terminal back as it was, then lets the signal take its former
// course: the previous action is reinstated and the signal raised again. The
// signal is blocked while this runs, so it is delivered as soon as the handler
// returns (for the default action: the program ends with the terminal sane;
// for a handler of the program's own that returns: the wait ends).
// tcsetattr, sigaction and raise are all async-signal-safe.
extern "C" void restore_terminal_and_reraise(int signal_number) {
  int saved_errno = errno;
  guarded_signal_seen = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  for (int i = 0; i < kGuardedCount; ++i) {
    if (kGuardedSignals[i] != signal_number) continue;
    sigaction(signal_number, &previous_actions[i], nullptr);
    installed[i] = 0;
  }
  raise(signal_number);
  errno = saved_errno;
}

void install_guards() {
  for (int i = 0; i < kGuardedCount; ++i) {
    installed[i] = 0;
    struct sigaction current;
    if (sigaction(kGuardedSignals[i], nullptr, &current) != 0) continue;
    // A signal the program was started with ignored (nohup, a background job)
    // stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction guard {};
    guard.sa_handler = restore_terminal_and_reraise;
    sigemptyset(&guard.sa_mask);
    guard.sa_flags = 0;
    if (sigaction(kGuardedSignals[i], &guard, &previous_actions[i]) == 0) installed[i] = 1;
  }
}

void remove_guards() {
  for (int i = 0; i < kGuardedCount; ++i) {
    if (!installed[i]) continue;
    sigaction(kGuardedSignals[i], &previous_actions[i], nullptr);
    installed[i] = 0;
  }
}

}  // namespace

void PosixConsole::clear_screen() {
  if (!isatty(STDOUT_FILENO)) return;
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  std::fwrite(kClear, 1, sizeof kClear - 1, stdout);
}

void PosixConsole::print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

bool PosixConsole::read_line(std::string* line) {
  std::fflush(stdout);
  line->clear();
  for (;;) {
    int c = get_byte();
    if (c == EOF) return !line->empty();
    line->push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
}

void PosixConsole::wait_key() {
  std::fflush(stdout);
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    get_byte();
    return;
  }
  guarded_signal_seen = 0;
  install_guards();
  struct termios raw = saved_terminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // If raw mode cannot be set the wait still happens, for a whole line.
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // Read through stdin, the stream read_line uses, so nothing it has already
  // buffered is skipped or read twice.
  get_byte();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  remove_guards();
}

}  // namespace m30
