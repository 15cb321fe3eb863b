#include "console-posix.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ending_signals-posix.h"

namespace m30 {

namespace {

// getc on standard input, retried when a signal interrupts the read.
int get_byte() {
  for (;;) {
    errno = 0;
    int c = std::getc(stdin);
    if (c != EOF || !std::ferror(stdin) || errno != EINTR) return c;
    std::clearerr(stdin);
  }
}

// The state the signal handlers need while wait_key holds the terminal in raw
// mode. Only one wait is ever in progress, so file-scope state is enough.
struct termios saved_terminal;
struct termios raw_terminal;

// tcsetattr is async-signal-safe.
void restore_terminal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

void take_raw_mode() {
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_terminal);
}

// A stop from the keyboard (Ctrl-Z) or from SIGTSTP: the terminal is put back
// as it was, the program stops as the default action would stop it, and once
// continued it takes raw mode again and goes on waiting. A stop that the
// system discards (a process group with no shell to continue it) only takes
// raw mode again. sigaction, sigprocmask and raise are async-signal-safe.
struct sigaction previous_stop_action;
volatile sig_atomic_t stop_guarded = 0;

extern "C" void stop_with_terminal_restored(int) {
  int saved_errno = errno;
  restore_terminal();
  struct sigaction ours {};
  sigaction(SIGTSTP, &previous_stop_action, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // the program stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  take_raw_mode();
  errno = saved_errno;
}

// Any continue after a stop, whoever stopped the program (SIGSTOP, or a read
// from the background): a shell may have set the terminal for itself
// meanwhile, so raw mode is taken again.
struct sigaction previous_continue_action;
volatile sig_atomic_t continue_guarded = 0;

extern "C" void retake_raw_mode(int) {
  int saved_errno = errno;
  take_raw_mode();
  errno = saved_errno;
}

// Installs handler for signal_number when its action is the default one;
// returns whether it did, with the former action in *previous.
bool install_if_default(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Nothing else that sets the terminal may cut in: not an ending signal,
  // not the other of the two.
  for_each_ending_signal([&](int s) { sigaddset(&action.sa_mask, s); });
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = 0;
  return sigaction(signal_number, &action, previous) == 0;
}

// Raw mode, with the terminal put back on every way out: the ending signals
// through EndingSignalGuard, a stop and continue through the handlers above.
class RawModeGuard {
 public:
  RawModeGuard() {
    stop_guarded = install_if_default(SIGTSTP, stop_with_terminal_restored, &previous_stop_action);
    continue_guarded = install_if_default(SIGCONT, retake_raw_mode, &previous_continue_action);
    // If raw mode cannot be set the wait still happens, for a whole line.
    take_raw_mode();
  }
  ~RawModeGuard() {
    restore_terminal();
    if (stop_guarded) sigaction(SIGTSTP, &previous_stop_action, nullptr);
    if (continue_guarded) sigaction(SIGCONT, &previous_continue_action, nullptr);
    stop_guarded = 0;
    continue_guarded = 0;
  }
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

 private:
  // Installed first and removed last, so the terminal is never raw without it.
  EndingSignalGuard<restore_terminal> ending_;
};

}  // namespace

void PosixConsole::clear_screen() {
  if (!isatty(STDOUT_FILENO)) return;
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  std::fwrite(kClear, 1, sizeof kClear - 1, stdout);
}

void PosixConsole::print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

bool PosixConsole::read_line(std::string* line, std::size_t limit) {
  std::fflush(stdout);
  line->clear();
  while (line->size() < limit) {
    int c = get_byte();
    if (c == EOF) break;
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

void PosixConsole::wait_key() {
  std::fflush(stdout);
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    get_byte();
    return;
  }
  raw_terminal = saved_terminal;
  raw_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw_terminal.c_cc[VMIN] = 1;
  raw_terminal.c_cc[VTIME] = 0;
  RawModeGuard raw;
  // Read through stdin, the stream read_line uses, so nothing it has already
  // buffered is skipped or read twice.
  get_byte();
}

}  // namespace m30
