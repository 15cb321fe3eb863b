// The CRLF conversion of the output text on its way to aa.yy: each "\n"
// becomes "\r\n", every other byte is copied as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace m30 {

// Converts text into out, which must have room for 2 * text.size() bytes
// (what a text of line feeds alone becomes), and returns the converted length.
std::size_t to_crlf(std::string_view text, char* out);

// The same, one byte at a time on any machine (the reference for to_crlf).
std::size_t to_crlf_bytewise(std::string_view text, char* out);

}  // namespace m30
