#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "channel.h"

namespace m30 {

namespace {

class StandardChannel final : public Channel {
 public:
  long read(char* buffer, std::size_t size) override {
    while (true) {
      ssize_t n = ::read(STDIN_FILENO, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Channel> make_standard_channel() {
  // A client that goes away is a write that fails (EPIPE), which ends the
  // serving with its status, not a signal that kills the process.
  signal(SIGPIPE, SIG_IGN);
  return std::make_unique<StandardChannel>();
}

}  // namespace m30
