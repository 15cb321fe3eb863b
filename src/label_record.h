// The packed record of one label, as the label table keeps it in the arena:
// byte by byte, with no alignment and no padding,
//
//   the suffix counter      1 byte
//   the name's length       a number
//   the name                its characters
//   the line it was placed  a number (the long, as 64 bits two's complement)
//   the placing macro       a number: its place in the macro name table, 0
//                           for a label written in the program
//
// A number takes 7 bits a byte, low bits first, with the top bit set on every
// byte but its last: a name under 128 characters has a 1-byte length, a line
// under 2^28 takes at most 4 bytes, and a label costs its name and about 7
// bytes. The length and the counter, which a lookup reads, come first, next
// to the characters it compares.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace m30::label_record {

// The bytes that n takes as a number.
inline std::size_t number_size(std::uint64_t n) {
  return (static_cast<std::size_t>(std::bit_width(n | 1)) + 6) / 7;
}

// The bytes of the record of such a label.
inline std::size_t size(std::string_view name, std::uint64_t line, std::uint32_t macro) {
  return 1 + number_size(name.size()) + name.size() + number_size(line) + number_size(macro);
}

// Writes n at to; returns the byte after it.
inline unsigned char* put_number(unsigned char* to, std::uint64_t n) {
  for (; n >= 0x80; n >>= 7) *to++ = static_cast<unsigned char>(n | 0x80);
  *to++ = static_cast<unsigned char>(n);
  return to;
}

// Reads the number at *from and moves *from past it.
inline std::uint64_t get_number(const unsigned char** from) {
  const unsigned char* p = *from;
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    unsigned char byte = *p++;
    n |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) break;
  }
  *from = p;
  return n;
}

// Writes the record of a label with an unused suffix counter at to, which
// has room for size(name, line, macro) bytes.
inline void write(char* to, char counter, std::string_view name, std::uint64_t line,
                  std::uint32_t macro) {
  auto* p = reinterpret_cast<unsigned char*>(to);
  *p++ = static_cast<unsigned char>(counter);
  p = put_number(p, name.size());
  if (!name.empty()) std::memcpy(p, name.data(), name.size());
  p = put_number(p + name.size(), line);
  put_number(p, macro);
}

// The name of the record at record; the view is into the record.
inline std::string_view name(const char* record) {
  const auto* p = reinterpret_cast<const unsigned char*>(record) + 1;
  std::size_t length = *p;
  if (length < 0x80) return {reinterpret_cast<const char*>(p + 1), length};
  length = static_cast<std::size_t>(get_number(&p));
  return {reinterpret_cast<const char*>(p), length};
}

// The numbers after the name: the line, then the macro.
struct Place {
  std::uint64_t line;
  std::uint32_t macro;
};
inline Place place(const char* record) {
  std::string_view text = name(record);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + text.size());
  std::uint64_t line = get_number(&p);
  auto macro = static_cast<std::uint32_t>(get_number(&p));
  return {line, macro};
}

}  // namespace m30::label_record
