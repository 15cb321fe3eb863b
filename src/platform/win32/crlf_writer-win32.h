// Writing to a Windows file handle: all of a buffer, and text turned into
// CRLF lines on its way out.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace m30 {

// The most bytes one ReadFile or WriteFile call moves here: a DWORD count
// that also fits the 32-bit long of ByteSource::read.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Writes all of data to file (a HANDLE). False on an error, with its Windows
// code in *error (ERROR_DISK_FULL when a write makes no progress).
bool write_all(void* file, const char* data, std::size_t size, unsigned long* error);

// Turns the text into CRLF lines on its way to the handle: each "\n" becomes
// "\r\n" (or, without crlf, the bytes go as they are). The bytes gather in a
// staging buffer that goes out in large writes; without crlf, a piece of
// kDirectSize or more goes out in a write of its own.
class Win32CrlfWriter {
 public:
  static constexpr std::size_t kStagingSize = std::size_t{1} << 20;
  static constexpr std::size_t kDirectSize = std::size_t{16} << 10;

  explicit Win32CrlfWriter(bool crlf = true);

  void attach(void* file) { file_ = file; }

  // False on a write error, with its Windows code in error().
  bool put(std::string_view text);
  bool flush();
  unsigned long error() const { return error_; }

 private:
  void* file_ = nullptr;
  bool crlf_;
  std::unique_ptr<char[]> staging_;
  std::size_t used_ = 0;
  unsigned long error_ = 0;
};

}  // namespace m30
