#include <pthread.h>
#include <signal.h>

#include <utility>

#include "ending_signals-posix.h"
#include "worker_thread.h"

namespace m30 {

// A new thread inherits the signal mask of the one that starts it: the
// ending signals (and the terminal's stop and continue, which the console
// handles) are blocked just for the start, so the worker begins with them
// blocked for good and the starting thread gets its own mask back. Left open
// are the two that the worker's own writes raise, at the thread that makes
// the write: a file grown past its size limit (SIGXFSZ) and a closed pipe
// (SIGPIPE). Blocked there, they would stay pending for good and the write
// would only fail; open, they end the run through the guard's cleanup, as
// they do without a worker.
std::thread start_worker(std::function<void()> work) {
  sigset_t held;
  sigemptyset(&held);
  for_each_ending_signal([&](int s) { sigaddset(&held, s); });
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  sigdelset(&held, SIGXFSZ);
  sigdelset(&held, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  struct Restore {
    sigset_t* mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
  } restore{&previous};
  return std::thread(std::move(work));
}

}  // namespace m30
