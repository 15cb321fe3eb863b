// A byte stream for a protocol spoken on standard input and output (the
// language server's): the peer's bytes in, ours out, raw and unbuffered, so
// a message leaves when it is written. Defined for the systems the language
// server is built for (posix/channel-posix.cc, win32/channel-win32.cc).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace m30 {

class Channel {
 public:
  virtual ~Channel() = default;
  // Reads what is there, at most size bytes, waiting for at least one:
  // the count read, 0 at the end of the input, -1 on an error.
  virtual long read(char* buffer, std::size_t size) = 0;
  // Writes all the bytes; false when they could not be written (the peer
  // is gone).
  virtual bool write(std::string_view bytes) = 0;
};

// Standard input and standard output of this process, as raw bytes. From
// then on SIGPIPE is ignored: a write to a closed pipe fails instead.
std::unique_ptr<Channel> make_standard_channel();

}  // namespace m30
