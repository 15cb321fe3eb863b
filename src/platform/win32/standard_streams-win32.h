// Standard output and standard error on Windows. A stream that is a console
// gets its text through the console API (so UTF-8 shows as what it
// encodes); a redirected one through the C runtime in text mode, as from
// any Windows console program, so each "\n" goes out as "\r\n".
#pragma once

#include <string>

#include "standard_streams.h"

namespace m30 {

class Win32Streams : public StandardStreams {
 public:
  // Looks at the standard handles once: a console or not.
  Win32Streams();

  void print(std::string_view text) override;
  void print_error(std::string_view text) override;
  // The bytes go to the handle past the C runtime, so its text mode adds no
  // second carriage return.
  void write_crlf(std::span<const std::string_view> blocks) override;
  void send(ByteSource& bytes) override;
  bool flush_output() override;
  // A console that takes the escapes once asked to (Windows 10 and later).
  bool error_is_terminal() override;
  bool finish(std::string_view program) override;

 private:
  // Records the first failure on standard output: its reason in words.
  void fail_output(std::string reason);

  void* out_;  // HANDLE of standard output
  void* err_;  // HANDLE of standard error
  bool out_is_console_;
  bool err_is_console_;
  bool out_failed_ = false;
  bool err_failed_ = false;
  std::string out_reason_;
};

}  // namespace m30
