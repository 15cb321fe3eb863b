// A thread that works beside the pass.
#pragma once

#include <functional>
#include <thread>

namespace m30 {

// Starts work on a thread of its own. The signals that end the run (see the
// guards of the file system) stay with the threads that were there before, so
// their cleanup runs as it did without this one, except those that the
// worker's own calls raise (a file past its size limit, a closed pipe). Throws std::system_error
// when the platform has no thread to give.
std::thread start_worker(std::function<void()> work);

}  // namespace m30
