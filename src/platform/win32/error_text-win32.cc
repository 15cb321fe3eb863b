#include "error_text-win32.h"

#include <windows.h>

#include <string_view>

#include "wide_text-win32.h"

namespace m30 {

std::string system_error_text(unsigned long code) {
  wchar_t buffer[1024];
  // FORMAT_MESSAGE_MAX_WIDTH_MASK: the text on one line, its own line breaks
  // turned into blanks.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, code, 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L'.')) {
    text.remove_suffix(1);
  }
  // Not every system has a text for the code the file system gives a
  // directory where a file is wanted (Wine has none).
  if (text.empty() && code == kErrorDirectoryNotSupported) {
    return "An operation is not supported on a directory";
  }
  if (text.empty()) return "system error " + std::to_string(code);
  return to_utf8(text);
}

}  // namespace m30
