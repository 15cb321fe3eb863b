// Standard output and standard error, as a command-line run uses them.
#pragma once

#include <span>
#include <string_view>

#include "byte_source.h"

namespace m30 {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // Text for standard output or standard error, as the platform writes text
  // (line feeds become the platform's line ends).
  virtual void print(std::string_view text) = 0;
  virtual void print_error(std::string_view text) = 0;

  // The blocks, one after the other, on standard output as a CRLF text file
  // (each "\n" becomes "\r\n"): the bytes aa.yy would hold.
  virtual void write_crlf(std::span<const std::string_view> blocks) = 0;

  // The bytes of the source, as they are, on standard output, after what was
  // printed there; a source that fails to read fails standard output too.
  virtual void send(ByteSource& bytes) = 0;
  // Sends what standard output holds on its way. False when a write to it
  // has failed, now or before; finish reports it.
  virtual bool flush_output() { return true; }

  // True when standard error is a terminal that shows colour (on Windows, a
  // console that takes the escapes).
  virtual bool error_is_terminal() { return false; }

  // Flushes and closes standard output and flushes standard error. False
  // when any write to either failed, which makes the run's status 2; a failed
  // standard output is then reported on standard error as
  // "PROGRAM: write error: REASON".
  virtual bool finish(std::string_view program) = 0;
};

}  // namespace m30
