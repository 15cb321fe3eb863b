// The signals that end the program by their default action, and a guard that
// runs a cleanup when one of them arrives, after which the signal takes its
// course as before: the run dies by that very signal.
//
// Guarded: every signal whose default action ends the process and that comes
// from outside the program: the terminal (SIGINT, SIGQUIT, SIGHUP), other
// processes (SIGTERM, SIGUSR1, SIGUSR2, the real-time signals, ...), timers
// (SIGALRM, SIGVTALRM, SIGPROF), resource limits (SIGXCPU, SIGXFSZ) and a
// closed pipe (SIGPIPE).
//
// Not guarded: SIGKILL, which cannot be caught; and the signals of the
// program's own faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) and
// of abort (SIGABRT). After those the program's state may be the very damage,
// a debugger or a sanitizer runtime holds them, and a core dump is to show the
// fault where it happened, not a handler's re-raise.
#pragma once

#include <signal.h>

#include <cerrno>

namespace m30 {

// Calls f(signal_number) for each guarded signal.
template <class F>
void for_each_ending_signal(F f) {
  static constexpr int kFixed[] = {
      SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
      SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGEMT
      SIGEMT,
#endif
#ifdef SIGLOST
      SIGLOST,
#endif
  };
  for (int signal_number : kFixed) f(signal_number);
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) f(signal_number);
#endif
}

// Signal numbers are below this.
#ifdef NSIG
constexpr int kSignalLimit = NSIG;
#else
constexpr int kSignalLimit = 129;
#endif

// While it lives, every guarded signal whose action is the default one runs
// Cleanup first: Cleanup must be async-signal-safe and may run more than
// once. The handler then puts the default action
// back and raises the signal again; it is blocked while the handler runs, so
// it is delivered as soon as the handler returns and the program ends as it
// would have without the guard. A signal the program ignores, or handles
// itself, is left alone. Every guarded signal is blocked while Cleanup runs,
// so one cleanup never interrupts another, and so are SIGTSTP and SIGCONT,
// whose handlers (while the console waits for a key) set the terminal too.
//
// One guard per Cleanup at a time; guards with different cleanups may nest.
template <void (*Cleanup)()>
class EndingSignalGuard {
 public:
  EndingSignalGuard() {
    struct sigaction guard {};
    guard.sa_handler = handle;
    sigemptyset(&guard.sa_mask);
    for_each_ending_signal([&](int s) { sigaddset(&guard.sa_mask, s); });
    sigaddset(&guard.sa_mask, SIGTSTP);
    sigaddset(&guard.sa_mask, SIGCONT);
    guard.sa_flags = 0;
    for_each_ending_signal([&](int s) {
      if (s <= 0 || s >= kSignalLimit) return;
      installed_[s] = 0;
      struct sigaction current {};
      if (sigaction(s, nullptr, &current) != 0 || !is_default(current)) return;
      previous_[s] = current;
      if (sigaction(s, &guard, nullptr) == 0) installed_[s] = 1;
    });
  }

  ~EndingSignalGuard() {
    for_each_ending_signal([&](int s) {
      if (s <= 0 || s >= kSignalLimit || !installed_[s]) return;
      installed_[s] = 0;
      sigaction(s, &previous_[s], nullptr);
    });
  }

  EndingSignalGuard(const EndingSignalGuard&) = delete;
  EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;

 private:
  static bool is_default(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
  }

  // sigaction and raise are async-signal-safe.
  static void handle(int signal_number) {
    int saved_errno = errno;
    Cleanup();
    if (signal_number > 0 && signal_number < kSignalLimit && installed_[signal_number]) {
      installed_[signal_number] = 0;
      sigaction(signal_number, &previous_[signal_number], nullptr);
    } else {
      signal(signal_number, SIG_DFL);
    }
    raise(signal_number);
    errno = saved_errno;
  }

  static inline struct sigaction previous_[kSignalLimit];
  static inline volatile sig_atomic_t installed_[kSignalLimit];
};

// Holds the guarded signals back while it lives; one that arrives meanwhile
// is delivered when it goes. For the short steps that must not be cut in two,
// such as creating a file and recording its name for a cleanup.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t ending;
    sigemptyset(&ending);
    for_each_ending_signal([&](int s) { sigaddset(&ending, s); });
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace m30
