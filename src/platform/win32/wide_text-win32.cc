/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call asks for the length, the second
 * fills a string of that size. The strict and the lenient way to UTF-16 share one helper and
 * differ in the flags and in what a failure leaves.
 */
#include "wide_text-win32.h"

#include <windows.h>

#include <climits>

namespace m30 {

namespace {

// Converts with MultiByteToWideChar under flags; false when that fails.
bool convert_to_utf16(std::string_view utf8, DWORD flags, std::wstring* utf16) {
  utf16->clear();
  // The Windows call reports a length of zero as an error, so empty text succeeds here.
  if (utf8.empty()) return true;
  if (utf8.size() > INT_MAX) return false;
  int length = static_cast<int>(utf8.size());
  int needed = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  utf16->resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, utf16->data(), needed) == needed;
}

}  // namespace

bool to_utf16(std::string_view utf8, std::wstring* utf16) {
  return convert_to_utf16(utf8, MB_ERR_INVALID_CHARS, utf16);
}

std::wstring to_utf16_lenient(std::string_view utf8) {
  std::wstring utf16;
  if (!convert_to_utf16(utf8, 0, &utf16)) utf16.clear();
  return utf16;
}

std::string to_utf8(std::wstring_view utf16) {
  std::string utf8;
  // One UTF-16 unit takes at most three bytes, so this bound keeps the UTF-8 length within an int.
  if (utf16.empty() || utf16.size() > INT_MAX / 3) return utf8;
  int length = static_cast<int>(utf16.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return utf8;
  utf8.resize(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(), needed, nullptr,
                          nullptr) != needed) {
    utf8.clear();
  }
  return utf8;
}

}  // namespace m30
