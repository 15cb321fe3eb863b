// Standard output and standard error on a POSIX system.
#pragma once

#include "standard_streams.h"

namespace m30 {

class PosixStreams : public StandardStreams {
 public:
  void print(std::string_view text) override;
  void print_error(std::string_view text) override;
  void write_crlf(std::span<const std::string_view> blocks) override;
  void send(ByteSource& bytes) override;
  bool flush_output() override;
  bool error_is_terminal() override;
  bool finish(std::string_view program) override;

 private:
  // Records the first failure on standard output, with its errno.
  void fail_output(int error);

  bool out_failed_ = false;
  int out_error_ = 0;
};

}  // namespace m30
