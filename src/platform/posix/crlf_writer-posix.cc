#include "crlf_writer-posix.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "crlf.h"

namespace m30 {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t chunk = size > SSIZE_MAX ? SSIZE_MAX : size;
    ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress: treat like a full disk
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The staging buffer is not cleared first: its pages are touched only as
// converted bytes reach them, so a small text costs a page or two.
CrlfWriter::CrlfWriter(bool crlf)
    : crlf_(crlf), staging_(std::make_unique_for_overwrite<char[]>(kStagingSize)) {}

bool CrlfWriter::put(std::string_view text) {
  // Bytes that go as they are, in a piece large enough for a write of its
  // own, are not copied first.
  if (!crlf_ && text.size() >= kDirectSize) {
    return flush() && write_all(fd_, text.data(), text.size());
  }
  return stage_text(text, crlf_, staging_.get(), kStagingSize, &used_, [this] { return flush(); });
}

bool CrlfWriter::flush() {
  bool ok = write_all(fd_, staging_.get(), used_);
  used_ = 0;
  return ok;
}

}  // namespace m30
