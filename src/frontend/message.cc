#include "message.h"

#include <cstddef>

namespace m30 {

namespace {

constexpr std::size_t kTabStop = 8;
// The line number's field under a message, as gcc lays it out: right-aligned
// in five columns (wider for a larger number), then " | ".
constexpr std::size_t kNumberWidth = 5;

// gcc's colours: the location bold, the kinds bold in red, magenta and cyan.
constexpr std::string_view kBold = "\033[01m\033[K";
constexpr std::string_view kReset = "\033[m\033[K";

std::string_view colour_of(Severity s) {
  switch (s) {
    case Severity::error:
      return "\033[01;31m\033[K";
    case Severity::warning:
      return "\033[01;35m\033[K";
    case Severity::note:
      return "\033[01;36m\033[K";
  }
  return kBold;
}

std::string_view word_of(Severity s) {
  switch (s) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "error";
}

bool is_control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// The text with each control character shown as '?', as on the line under
// it: the names in a message come from the source, and an escape or a bell
// in one must not reach the terminal.
void append_shown(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(is_control(c) ? '?' : c);
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The line as shown under the message, and the display columns of the
// token's first character and of its end (counted from 0).
struct Shown {
  std::string text;
  std::size_t caret = 0;
  std::size_t end = 0;
};

Shown show(std::string_view line, Columns token) {
  Shown shown;
  std::size_t column = 0;
  auto at_byte = [&](std::size_t i) {
    if (static_cast<long>(i) == token.begin) shown.caret = column;
    if (static_cast<long>(i) == token.end) shown.end = column;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    at_byte(i);
    char c = line[i];
    if (c == '\t') {
      std::size_t blanks = kTabStop - column % kTabStop;
      shown.text.append(blanks, ' ');
      column += blanks;
    } else if (is_control(c)) {
      shown.text.push_back('?');
      ++column;
    } else {
      shown.text.push_back(c);
      if (!is_continuation(c)) ++column;
    }
  }
  at_byte(line.size());
  // A token past the text kept (a very long line): under its end.
  if (token.begin > static_cast<long>(line.size())) shown.caret = column;
  if (token.end > static_cast<long>(line.size())) shown.end = column;
  return shown;
}

}  // namespace

std::string render(std::string_view file, const Message& m, MessageStyle style) {
  std::string out;
  std::string_view bold = style.colour ? kBold : std::string_view();
  std::string_view reset = style.colour ? kReset : std::string_view();
  std::string_view kind = style.colour ? colour_of(m.severity) : std::string_view();
  out.append(bold).append(file).push_back(':');
  if (m.place.line > 0) {
    out.append(std::to_string(m.place.line)).push_back(':');
    out.append(std::to_string(m.place.token.begin + 1)).push_back(':');
  }
  out.append(reset).push_back(' ');
  out.append(kind).append(word_of(m.severity)).push_back(':');
  out.append(reset).push_back(' ');
  append_shown(out, m.text);
  if (!m.tag.empty()) out.append(" [").append(kind).append(m.tag).append(reset).push_back(']');
  out.push_back('\n');
  if (!style.caret || m.place.line <= 0 || m.line_text.empty()) return out;

  Shown shown = show(m.line_text, m.place.token);
  std::string number = std::to_string(m.place.line);
  std::size_t width = number.size() > kNumberWidth ? number.size() : kNumberWidth;
  out.append(width - number.size(), ' ').append(number).append(" | ");
  out.append(shown.text).push_back('\n');
  out.append(width + 1, ' ').append("| ");
  out.append(shown.caret, ' ').append(kind).push_back('^');
  if (shown.end > shown.caret + 1) out.append(shown.end - shown.caret - 1, '~');
  out.append(reset).push_back('\n');
  return out;
}

}  // namespace m30
