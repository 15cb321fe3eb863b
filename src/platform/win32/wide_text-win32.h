// UTF-8, the program's text, to and from UTF-16, the text of the Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace m30 {

// Sets *utf16 to the UTF-16 form of utf8. False, with *utf16 unspecified,
// when utf8 is no valid UTF-8 (a name that cannot be meant as written).
bool to_utf16(std::string_view utf8, std::wstring* utf16);

// The UTF-16 form of utf8 with each invalid byte as U+FFFD (text to show).
std::wstring to_utf16_lenient(std::string_view utf8);

// The UTF-8 form of utf16, an unpaired surrogate as U+FFFD.
std::string to_utf8(std::wstring_view utf16);

}  // namespace m30
