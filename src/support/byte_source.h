// A stream of bytes to read: the source, wherever it comes from.
#pragma once

#include <cstddef>
#include <string>

namespace m30 {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns the count read, 0 at end of file and -1
  // on a read error (which is never to be taken for end of file).
  virtual long read(char* buffer, std::size_t size) = 0;

  // The system's reason for the last read error, in its words; empty when
  // none is known.
  virtual std::string error_text() const { return {}; }
};

}  // namespace m30
