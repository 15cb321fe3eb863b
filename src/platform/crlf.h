// The CRLF conversion of a text of line feeds on its way out (the output
// text held for standard output, a CRLF replacement file, the playground's
// aa.yy): each "\n" becomes "\r\n", every other byte is copied as it is.
// aa.yy itself is made with its CRLF line ends (core/include/line_shapes.h).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace m30 {

// Converts text into out, which must have room for 2 * text.size() bytes
// (what a text of line feeds alone becomes), and returns the converted length.
std::size_t to_crlf(std::string_view text, char* out);

// The same, one byte at a time on any machine (the reference for to_crlf).
std::size_t to_crlf_bytewise(std::string_view text, char* out);

// Puts text into a staging buffer of size bytes that holds *used already,
// converted (crlf) or as it is, calling flush() whenever the buffer has no
// room left; flush writes the buffer out and sets *used to 0. False as soon
// as a flush fails. Each chunk grows at most twofold, so a chunk of half the
// buffer always fits once it has been emptied.
template <class Flush>
bool stage_text(std::string_view text, bool crlf, char* staging, std::size_t size,
                std::size_t* used, Flush flush) {
  const std::size_t chunk = size / 2;
  while (!text.empty()) {
    std::size_t take = text.size() < chunk ? text.size() : chunk;
    if (*used + 2 * take > size && !flush()) return false;
    if (crlf) {
      *used += to_crlf(text.substr(0, take), staging + *used);
    } else {
      std::memcpy(staging + *used, text.data(), take);
      *used += take;
    }
    text.remove_prefix(take);
  }
  return true;
}

}  // namespace m30
