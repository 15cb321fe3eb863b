// The packed record of one label, as the label table keeps it in the arena:
// byte by byte, with no alignment and no padding,
//
//   the suffix counter      1 byte
//   the name's length       1 byte; for 255 bytes or more, 255 and then the
//                           length in 8 bytes
//   the name                its characters
//   the line it was placed  4 bytes, the line of the file; from 2^32 - 1 on,
//                           2^32 - 1 and then the line in 8 bytes (the long,
//                           as 64 bits two's complement)
//   the placing macro       4 bytes: its place in the macro name table, 0 for
//                           a label written in the program
//
// Numbers are in the machine's byte order. A label so costs its name and 10
// bytes. The counter and the length, which a lookup reads, come first, next
// to the characters it compares; the rest is read only for diagnostics and
// the listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace m30::label_record {

inline constexpr unsigned char kLongName = 255;
inline constexpr std::uint32_t kFarLine = UINT32_MAX;

// The bytes of the record of such a label.
inline std::size_t size(std::string_view name, std::uint64_t line) {
  std::size_t length_bytes = name.size() < kLongName ? 1 : 1 + 8;
  std::size_t line_bytes = line < kFarLine ? 4 : 4 + 8;
  return 1 + length_bytes + name.size() + line_bytes + 4;
}

// Writes the record at to, which has room for size(name, line) bytes.
inline void write(char* to, char counter, std::string_view name, std::uint64_t line,
                  std::uint32_t macro) {
  *to++ = counter;
  if (name.size() < kLongName) {
    *to++ = static_cast<char>(name.size());
  } else {
    *to++ = static_cast<char>(kLongName);
    std::uint64_t length = name.size();
    std::memcpy(to, &length, 8);
    to += 8;
  }
  if (!name.empty()) std::memcpy(to, name.data(), name.size());
  to += name.size();
  std::uint32_t short_line = line < kFarLine ? static_cast<std::uint32_t>(line) : kFarLine;
  std::memcpy(to, &short_line, 4);
  to += 4;
  if (short_line == kFarLine) {
    std::memcpy(to, &line, 8);
    to += 8;
  }
  std::memcpy(to, &macro, 4);
}

// The name of the record at record; the view is into the record.
inline std::string_view name(const char* record) {
  auto length = static_cast<unsigned char>(record[1]);
  if (length != kLongName) return {record + 2, length};
  std::uint64_t long_length;
  std::memcpy(&long_length, record + 2, 8);
  return {record + 2 + 8, static_cast<std::size_t>(long_length)};
}

// The fields after the name: the line, then the macro.
struct Place {
  std::uint64_t line;
  std::uint32_t macro;
};
inline Place place(const char* record) {
  std::string_view text = name(record);
  const char* at = text.data() + text.size();
  std::uint32_t short_line;
  std::memcpy(&short_line, at, 4);
  at += 4;
  Place place{short_line, 0};
  if (short_line == kFarLine) {
    std::memcpy(&place.line, at, 8);
    at += 8;
  }
  std::memcpy(&place.macro, at, 4);
  return place;
}

}  // namespace m30::label_record
