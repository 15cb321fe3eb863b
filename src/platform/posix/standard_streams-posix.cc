#include "standard_streams-posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "crlf_writer-posix.h"

namespace m30 {

void PosixStreams::fail_output(int error) {
  if (out_failed_) return;
  out_failed_ = true;
  out_error_ = error != 0 ? error : EIO;
}

// A failed write is recorded with its errno as it happens: by the time the
// stream is closed, errno may tell of something else.
void PosixStreams::print(std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) fail_output(errno);
}

bool PosixStreams::flush_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) fail_output(errno);
  return !out_failed_;
}

bool PosixStreams::error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}

void PosixStreams::print_error(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

// Past stdio, straight to the descriptor, after what stdio holds.
void PosixStreams::write_crlf(std::span<const std::string_view> blocks) {
  if (!flush_output()) return;
  CrlfWriter writer;
  writer.attach(STDOUT_FILENO);
  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  if (!ok) fail_output(errno);
}

void PosixStreams::send(ByteSource& bytes) {
  if (!flush_output()) return;
  char buffer[std::size_t{64} << 10];
  bool ok = true;
  long n;
  while (ok && (n = bytes.read(buffer, sizeof buffer)) > 0) {
    ok = write_all(STDOUT_FILENO, buffer, static_cast<std::size_t>(n));
  }
  if (ok && n < 0) {
    ok = false;
    errno = EIO;
  }
  if (!ok) fail_output(errno);
}

// Closing standard output is checked, as a full disk or a closed pipe may
// show only there.
bool PosixStreams::finish(std::string_view program) {
  bool had_error = std::ferror(stdout) != 0;
  errno = 0;
  bool closed = std::fclose(stdout) == 0;
  if (had_error || !closed) fail_output(errno);
  bool out_ok = !out_failed_;
  if (!out_ok) {
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(program.size()),
                 program.data(), std::strerror(out_error_ != 0 ? out_error_ : EIO));
  }
  bool err_ok = std::ferror(stderr) == 0 && std::fflush(stderr) == 0;
  return out_ok && err_ok;
}

}  // namespace m30
