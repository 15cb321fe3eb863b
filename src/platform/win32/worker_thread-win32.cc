#include <utility>

#include "worker_thread.h"

namespace m30 {

// Windows delivers no signals to a thread: the console's Ctrl-C, Ctrl-Break
// and close events run on a thread the system starts for them, so a worker
// needs nothing set before it starts.
std::thread start_worker(std::function<void()> work) {
  return std::thread(std::move(work));
}

}  // namespace m30
