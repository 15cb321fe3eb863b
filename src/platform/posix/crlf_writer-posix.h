// Writing to a file descriptor: all of a buffer across short writes, and
// text turned into CRLF lines on its way out.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace m30 {

// Writes all of data, across short writes and interrupted calls. False on an
// error, with errno set (ENOSPC when a write makes no progress).
bool write_all(int fd, const char* data, std::size_t size);

// Turns the text into CRLF lines on its way to the descriptor: each "\n"
// becomes "\r\n" (or, without crlf, the bytes go as they are). The bytes
// gather in a staging buffer that goes out in large writes; without crlf, a
// piece of kDirectSize or more goes out in a write of its own.
class CrlfWriter {
 public:
  static constexpr std::size_t kStagingSize = std::size_t{1} << 20;
  static constexpr std::size_t kDirectSize = std::size_t{16} << 10;

  explicit CrlfWriter(bool crlf = true);

  void attach(int fd) { fd_ = fd; }

  // False on a write error, with errno set.
  bool put(std::string_view text);
  bool flush();

 private:
  int fd_ = -1;
  bool crlf_;
  std::unique_ptr<char[]> staging_;
  std::size_t used_ = 0;
};

}  // namespace m30
