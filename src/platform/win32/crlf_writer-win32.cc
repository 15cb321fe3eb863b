#include "crlf_writer-win32.h"

#include <windows.h>

#include "crlf.h"

namespace m30 {

bool write_all(void* file, const char* data, std::size_t size, unsigned long* error) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(size > kMaxTransfer ? kMaxTransfer : size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) {
      *error = GetLastError();
      return false;
    }
    if (written == 0) {  // no progress: treat like a full disk
      *error = ERROR_DISK_FULL;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// The staging buffer is not cleared first: its pages are touched only as
// converted bytes reach them, so a small text costs a page or two.
Win32CrlfWriter::Win32CrlfWriter(bool crlf)
    : crlf_(crlf), staging_(std::make_unique_for_overwrite<char[]>(kStagingSize)) {}

bool Win32CrlfWriter::put(std::string_view text) {
  // Bytes that go as they are, in a piece large enough for a write of its
  // own, are not copied first.
  if (!crlf_ && text.size() >= kDirectSize) {
    return flush() && write_all(file_, text.data(), text.size(), &error_);
  }
  return stage_text(text, crlf_, staging_.get(), kStagingSize, &used_, [this] { return flush(); });
}

bool Win32CrlfWriter::flush() {
  bool ok = write_all(file_, staging_.get(), used_, &error_);
  used_ = 0;
  return ok;
}

}  // namespace m30
