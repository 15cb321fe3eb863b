// The byte stream between the server and its client: the client's bytes in,
// the server's messages out, unbuffered, so a response leaves when it is
// written. Each platform defines make_standard_channel in its own
// channel-NAME.cc.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace m30::lsp {

class Channel {
 public:
  virtual ~Channel() = default;
  // Reads what is there, at most size bytes, waiting for at least one:
  // the count read, 0 at the end of the input, -1 on an error.
  virtual long read(char* buffer, std::size_t size) = 0;
  // Writes all the bytes; false when they could not be written (the client
  // is gone).
  virtual bool write(std::string_view bytes) = 0;
};

// Standard input and standard output of this process, as raw bytes.
std::unique_ptr<Channel> make_standard_channel();

}  // namespace m30::lsp
