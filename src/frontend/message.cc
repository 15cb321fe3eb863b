#include "message.h"

#include <cstddef>

namespace m30 {

namespace {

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

// The code point of the UTF-8 sequence that starts at line[i], as far as its
// bytes go (a sequence cut short gives what it has).
char32_t code_point_at(std::string_view line, std::size_t i) {
  auto lead = static_cast<unsigned char>(line[i]);
  if (lead < 0xC0) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t cp = lead & (0x3F >> more);
  for (std::size_t j = i + 1;
       j < line.size() && j <= i + static_cast<std::size_t>(more) && is_continuation(line[j]);
       ++j) {
    cp = cp << 6 | (static_cast<unsigned char>(line[j]) & 0x3F);
  }
  return cp;
}

// The East Asian wide and fullwidth characters, which a terminal shows in
// two columns, as wcwidth has them.
bool is_wide(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
  };
  for (const Range& r : kWide) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// The columns the byte line[i] takes: a tab up to the next stop from
// column, a control character one (shown as '?'), the lead byte of a UTF-8
// sequence its character's width, a continuation byte none.
std::size_t width_at(std::string_view line, std::size_t i, std::size_t column,
                     std::size_t tab_stop) {
  char c = line[i];
  if (c == '\t') return tab_stop - column % tab_stop;
  if (is_continuation(c)) return 0;
  if (static_cast<unsigned char>(c) >= 0xE0 && is_wide(code_point_at(line, i))) return 2;
  return 1;
}

std::size_t tab_stop_of(int tab_stop) {
  return tab_stop > 0 ? static_cast<std::size_t>(tab_stop) : kDefaultTabStop;
}

// The line as shown under the message, and the display columns of the
// token's first character and of its end (counted from 0).
struct Shown {
  std::string text;
  std::size_t caret = 0;
  std::size_t end = 0;
};

Shown show(std::string_view line, Columns token, std::size_t tab_stop) {
  Shown shown;
  std::size_t column = 0;
  auto at_byte = [&](std::size_t i) {
    if (static_cast<long>(i) == token.begin) shown.caret = column;
    if (static_cast<long>(i) == token.end) shown.end = column;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    at_byte(i);
    char c = line[i];
    std::size_t width = width_at(line, i, column, tab_stop);
    if (c == '\t') {
      shown.text.append(width, ' ');
    } else if (is_control(c)) {
      shown.text.push_back('?');
    } else {
      shown.text.push_back(c);
    }
    column += width;
  }
  at_byte(line.size());
  // A token past the text kept (a very long line): under its end.
  if (token.begin > static_cast<long>(line.size())) shown.caret = column;
  if (token.end > static_cast<long>(line.size())) shown.end = column;
  return shown;
}

}  // namespace

std::string_view severity_word(Severity s) {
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

long display_column(std::string_view line, long byte, int tab_stop) {
  std::size_t stop = tab_stop_of(tab_stop);
  std::size_t column = 0;
  std::size_t end = byte < 0 ? 0 : static_cast<std::size_t>(byte);
  std::size_t i = 0;
  for (; i < line.size() && i < end; ++i) column += width_at(line, i, column, stop);
  return static_cast<long>(column + (end - i));
}

long printed_column(const Message& m, MessageStyle style) {
  if (m.place.line <= 0) return 0;
  long column = style.unit == ColumnUnit::display && !m.line_text.empty()
                    ? display_column(m.line_text, m.place.token.begin, style.tab_stop)
                    : m.place.token.begin;
  return column + 1;
}

std::string render(std::string_view file, const Message& m, MessageStyle style) {
  std::string out;
  std::string_view bold = style.colour ? kBold : std::string_view();
  std::string_view reset = style.colour ? kReset : std::string_view();
  std::string_view kind = style.colour ? colour_of(m.severity) : std::string_view();
  out.append(bold).append(file).push_back(':');
  if (m.place.line > 0) {
    out.append(std::to_string(m.place.line)).push_back(':');
    out.append(std::to_string(printed_column(m, style))).push_back(':');
  }
  out.append(reset).push_back(' ');
  out.append(kind).append(severity_word(m.severity)).push_back(':');
  out.append(reset).push_back(' ');
  append_shown(out, m.text);
  if (!m.tag.empty()) out.append(" [").append(kind).append(m.tag).append(reset).push_back(']');
  out.push_back('\n');
  if (!style.caret || m.place.line <= 0 || m.line_text.empty()) return out;

  Shown shown = show(m.line_text, m.place.token, tab_stop_of(style.tab_stop));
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
