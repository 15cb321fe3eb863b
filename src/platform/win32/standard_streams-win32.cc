/*
 * Text goes one of two ways, chosen when the object is built: through the console API to a
 * console, through the C runtime's streams otherwise. Raw bytes skip the runtime and go straight
 * to the handle, so those methods flush stdout first. The writing calls return no result: a
 * failure on standard output is remembered, and finish, which closes stdout and so must come last,
 * reports it.
 */
#include "standard_streams-win32.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console_text-win32.h"
#include "crlf_writer-win32.h"
#include "error_text-win32.h"

namespace m30 {

Win32Streams::Win32Streams()
    : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
      err_(GetStdHandle(STD_ERROR_HANDLE)),
      out_is_console_(is_console(out_)),
      err_is_console_(is_console(err_)) {}

void Win32Streams::fail_output(std::string reason) {
  // The first reason stays: a later failure, such as one found at the close, does not replace it.
  if (out_failed_) return;
  out_failed_ = true;
  out_reason_ = std::move(reason);
}

void Win32Streams::print(std::string_view text) {
  if (text.empty()) return;
  if (!out_is_console_) {
    // Cleared so that an old value is not taken for this write's reason; EIO stands in when the
    // runtime sets none.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      fail_output(std::strerror(errno != 0 ? errno : EIO));
    }
  } else if (!write_console_text(out_, text)) {
    fail_output(system_error_text(GetLastError()));
  }
}

bool Win32Streams::flush_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) fail_output(std::strerror(errno != 0 ? errno : EIO));
  return !out_failed_;
}

bool Win32Streams::error_is_terminal() {
  if (!err_is_console_) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(err_, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Asking is the test: a console that refuses the mode gives false.
  return SetConsoleMode(err_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void Win32Streams::print_error(std::string_view text) {
  if (text.empty()) return;
  if (!err_is_console_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  } else if (!write_console_text(err_, text)) {
    err_failed_ = true;
  }
}

void Win32Streams::write_crlf(std::span<const std::string_view> blocks) {
  // Text still in stdout's buffer would otherwise come out after these bytes. After an earlier
  // failure nothing is written.
  if (!flush_output()) return;
  Win32CrlfWriter writer;
  writer.attach(out_);
  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  if (!ok) fail_output(system_error_text(writer.error()));
}

void Win32Streams::send(ByteSource& bytes) {
  if (!flush_output()) return;
  char buffer[std::size_t{64} << 10];
  unsigned long error = 0;
  long n;
  while ((n = bytes.read(buffer, sizeof buffer)) > 0) {
    if (!write_all(out_, buffer, static_cast<std::size_t>(n), &error)) {
      return fail_output(system_error_text(error));
    }
  }
  if (n < 0) fail_output(system_error_text(ERROR_READ_FAULT));
}

// Closing standard output is checked, as a full disk or a closed pipe may
// show only there.
bool Win32Streams::finish(std::string_view program) {
  // Read before the close, after which stdout may not be used.
  bool had_error = std::ferror(stdout) != 0;
  // The reason the C runtime gave for a write that failed before, if no
  // later one fails.
  int earlier = had_error ? errno : 0;
  errno = 0;
  bool closed = std::fclose(stdout) == 0;
  if (had_error || !closed) {
    int reason = errno != 0 ? errno : earlier;
    fail_output(std::strerror(reason != 0 ? reason : EIO));
  }
  if (out_failed_) {
    print_error(std::string(program) + ": write error: " + out_reason_ + "\n");
  }
  // Checked after the message above, so failing to print it counts too.
  bool err_ok = !err_failed_ && std::ferror(stderr) == 0 && std::fflush(stderr) == 0;
  return !out_failed_ && err_ok;
}

}  // namespace m30
