// The output text and its two shapes of line, made here and nowhere else:
//   an instruction line: the mnemonic, two tabs, the operand, a line feed;
//   a label line: the name, ":", a line feed.
// The text starts with one blank, before its first line.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace m30 {

inline constexpr std::string_view kTextStart = " ";
inline constexpr std::string_view kOperandSeparator = "\t\t";
inline constexpr std::string_view kLabelEnd = ":";

inline std::size_t instruction_line_size(std::string_view mnemonic, std::string_view operand) {
  return mnemonic.size() + kOperandSeparator.size() + operand.size() + 1;
}

inline std::size_t label_line_size(std::string_view name) {
  return name.size() + kLabelEnd.size() + 1;
}

// Writes the line at out, which has room for its size; returns its end.
// put(to, from, n) copies n bytes (the caller's copy, tuned for short pieces).
template <class Put>
char* write_instruction_line(char* out, std::string_view mnemonic, std::string_view operand,
                             Put put) {
  put(out, mnemonic.data(), mnemonic.size());
  out += mnemonic.size();
  out[0] = '\t';
  out[1] = '\t';
  out += 2;
  put(out, operand.data(), operand.size());
  out += operand.size();
  *out++ = '\n';
  return out;
}

template <class Put>
char* write_label_line(char* out, std::string_view name, Put put) {
  put(out, name.data(), name.size());
  out += name.size();
  *out++ = ':';
  *out++ = '\n';
  return out;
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
