/*
 * Recognizes console handles and prints UTF-8 on them, converting the whole text to UTF-16 before
 * writing it piecewise.
 */
#include "console_text-win32.h"

#include <windows.h>

#include <string>

#include "wide_text-win32.h"

namespace m30 {

bool is_console(void* handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle; the mode itself is not used.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool write_console_text(void* handle, std::string_view utf8) {
  std::wstring wide = to_utf16_lenient(utf8);
  const wchar_t* at = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    // Console writes of a few thousand characters at a time.
    DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteConsoleW(handle, at, chunk, &written, nullptr)) return false;
    // Without this exit, a successful write of nothing would repeat forever.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

}  // namespace m30
