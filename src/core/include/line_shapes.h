// The output text and its two shapes of line, made here and nowhere else:
//   an instruction line: the mnemonic, two tabs, the operand, a line end;
//   a label line: the name, ":", a line end.
// The text starts with one blank, before its first line. The pass counts
// the text with line feeds for line ends (the sizes below); aa.yy holds it
// with CRLF line ends, which its writer puts in as it makes each line, so
// no byte of the text is copied twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace m30 {

inline constexpr std::string_view kTextStart = " ";
inline constexpr std::string_view kOperandSeparator = "\t\t";
inline constexpr std::string_view kLabelEnd = ":";

// How a line of the text ends: a line feed, as the pass counts the text, or
// a carriage return and a line feed, as aa.yy holds it.
enum class LineEnd : std::uint8_t { lf, crlf };

inline std::string_view line_end_text(LineEnd end) {
  return end == LineEnd::crlf ? "\r\n" : "\n";
}

// What the line end adds to a line's size beyond the line feed counted.
inline std::size_t line_end_extra(LineEnd end) {
  return end == LineEnd::crlf ? 1 : 0;
}

inline std::size_t instruction_line_size(std::string_view mnemonic, std::string_view operand) {
  return mnemonic.size() + kOperandSeparator.size() + operand.size() + 1;
}

inline std::size_t label_line_size(std::string_view name) {
  return name.size() + kLabelEnd.size() + 1;
}

inline char* write_line_end(char* out, LineEnd end) {
  if (end == LineEnd::crlf) *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Writes the line at out, which has room for its size with the line end's
// extra; returns its end. put(to, from, n) copies n bytes (the caller's
// copy, tuned for short pieces).
template <class Put>
char* write_instruction_line(char* out, std::string_view mnemonic, std::string_view operand,
                             Put put, LineEnd end = LineEnd::lf) {
  put(out, mnemonic.data(), mnemonic.size());
  out += mnemonic.size();
  out[0] = '\t';
  out[1] = '\t';
  out += 2;
  put(out, operand.data(), operand.size());
  out += operand.size();
  return write_line_end(out, end);
}

template <class Put>
char* write_label_line(char* out, std::string_view name, Put put, LineEnd end = LineEnd::lf) {
  put(out, name.data(), name.size());
  out += name.size();
  *out++ = ':';
  return write_line_end(out, end);
}

// The lines as strings, without the line feed (a listing shows them so).
inline std::string instruction_line_text(std::string_view mnemonic, std::string_view operand) {
  std::string line(mnemonic);
  line += kOperandSeparator;
  line += operand;
  return line;
}

inline std::string label_line_text(std::string_view name) {
  std::string line(name);
  line += kLabelEnd;
  return line;
}

}  // namespace m30
