#include "document_text.h"

#include <algorithm>

namespace m30::lsp {

namespace {

// The bytes of the UTF-8 sequence that starts with lead, 1 for a byte that
// starts none (a stray continuation byte counts as a character of its own).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0xc0) return 1;
  if (lead < 0xe0) return 2;
  if (lead < 0xf0) return 3;
  return 4;
}

// UTF-16 code units of the character of that sequence: two for one beyond
// the Basic Multilingual Plane.
std::size_t units_of(std::size_t sequence) {
  return sequence == 4 ? 2 : 1;
}

// The units from byte i of line (a sequence start, units counted before it)
// to byte: the sequences that start before byte.
std::size_t count_units(std::string_view line, std::size_t i, std::size_t units, std::size_t byte) {
  while (i < byte) {
    std::size_t n = sequence_length(static_cast<unsigned char>(line[i]));
    units += units_of(n);
    i += n;
  }
  return units;
}

// The first sequence start from byte i (units counted before it) at which
// character units are counted, at most line.size().
std::size_t find_units(std::string_view line, std::size_t i, std::size_t units,
                       std::size_t character) {
  while (i < line.size() && units < character) {
    std::size_t n = sequence_length(static_cast<unsigned char>(line[i]));
    units += units_of(n);
    i += n;
  }
  return std::min(i, line.size());
}

// The first byte from i (column counted before it) before which column
// bytes but carriage returns lie, at most line.size().
std::size_t find_column(std::string_view line, std::size_t i, std::size_t counted,
                        std::size_t column) {
  for (; i < line.size() && counted < column; ++i) {
    if (line[i] != '\r') ++counted;
  }
  return i;
}

}  // namespace

DocumentText::DocumentText(std::string text) : text_(std::move(text)) {
  starts_.push_back(0);
  for (std::size_t i = text_.find('\n'); i != std::string::npos; i = text_.find('\n', i + 1)) {
    starts_.push_back(i + 1);
    mark(starts_.size() - 2);
  }
  mark(starts_.size() - 1);
}

// Marks line i, once the line after it is known, if it needs them: longer than a
// stride and holding a carriage return or a byte past ASCII. A longer line
// without marks holds neither, and its three counts are its bytes.
void DocumentText::mark(std::size_t i) {
  std::string_view l = line(i);
  if (l.size() <= kStride) return;
  if (std::none_of(l.begin(), l.end(),
                   [](char c) { return c == '\r' || static_cast<unsigned char>(c) >= 0x80; })) {
    return;
  }
  auto begin = static_cast<std::uint32_t>(marks_.size());
  std::size_t units = 0;
  std::size_t returns = 0;
  std::size_t next = kStride;
  for (std::size_t b = 0; b < l.size();) {
    if (b >= next) {
      marks_.push_back({.byte = static_cast<std::uint32_t>(b),
                        .column = static_cast<std::uint32_t>(b - returns),
                        .units = static_cast<std::uint32_t>(units)});
      next = b + kStride;
    }
    std::size_t n = sequence_length(static_cast<unsigned char>(l[b]));
    units += units_of(n);
    for (std::size_t k = b; k < b + n && k < l.size(); ++k) returns += l[k] == '\r' ? 1 : 0;
    b += n;
  }
  marked_.push_back({.line = i, .begin = begin, .end = static_cast<std::uint32_t>(marks_.size())});
}

std::string_view DocumentText::line(std::size_t i) const {
  if (i >= starts_.size()) return {};
  std::size_t start = starts_[i];
  std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
  std::string_view line = std::string_view(text_).substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

const DocumentText::Mark* DocumentText::marks_begin(std::size_t i, const Mark** end) const {
  auto it = std::lower_bound(marked_.begin(), marked_.end(), i,
                             [](const MarkedLine& m, std::size_t line) { return m.line < line; });
  if (it == marked_.end() || it->line != i) {
    *end = nullptr;
    return nullptr;
  }
  *end = marks_.data() + it->end;
  return marks_.data() + it->begin;
}

std::size_t DocumentText::character_at(std::size_t i, std::size_t byte,
                                       PositionEncoding encoding) const {
  std::string_view l = line(i);
  byte = std::min(byte, l.size());
  if (encoding == PositionEncoding::utf8) return byte;
  const Mark* end = nullptr;
  const Mark* begin = marks_begin(i, &end);
  if (begin == nullptr && l.size() > kStride) return byte;  // ASCII alone
  // The last mark at or before the byte.
  const Mark* m =
      std::upper_bound(begin, end, byte, [](std::size_t b, const Mark& k) { return b < k.byte; });
  if (m == begin) return count_units(l, 0, 0, byte);
  --m;
  return count_units(l, m->byte, m->units, byte);
}

std::size_t DocumentText::byte_at(std::size_t i, std::size_t character,
                                  PositionEncoding encoding) const {
  std::string_view l = line(i);
  if (encoding == PositionEncoding::utf8) return std::min(character, l.size());
  const Mark* end = nullptr;
  const Mark* begin = marks_begin(i, &end);
  if (begin == nullptr && l.size() > kStride) return std::min(character, l.size());
  // The last mark with at most that many units before it.
  const Mark* m = std::upper_bound(begin, end, character,
                                   [](std::size_t c, const Mark& k) { return c < k.units; });
  if (m == begin) return find_units(l, 0, 0, character);
  --m;
  return find_units(l, m->byte, m->units, character);
}

std::size_t DocumentText::byte_of_column(std::size_t i, std::size_t column) const {
  std::string_view l = line(i);
  const Mark* end = nullptr;
  const Mark* begin = marks_begin(i, &end);
  if (begin == nullptr && l.size() > kStride) return std::min(column, l.size());
  // The last mark with fewer columns before it: the first byte that has
  // them may lie before a mark with as many (carriage returns before it).
  const Mark* m = std::lower_bound(begin, end, column,
                                   [](const Mark& k, std::size_t c) { return k.column < c; });
  if (m == begin) {
    std::size_t first_return = l.find('\r');
    if (first_return == std::string_view::npos || first_return >= column) {
      return std::min(column, l.size());
    }
    return find_column(l, 0, 0, column);
  }
  --m;
  return find_column(l, m->byte, m->column, column);
}

std::size_t DocumentText::column_of_byte(std::size_t i, std::size_t byte) const {
  std::string_view l = line(i);
  byte = std::min(byte, l.size());
  const Mark* end = nullptr;
  const Mark* begin = marks_begin(i, &end);
  if (begin == nullptr && l.size() > kStride) return byte;  // no carriage return
  const Mark* m =
      std::upper_bound(begin, end, byte, [](std::size_t b, const Mark& k) { return b < k.byte; });
  std::size_t from = 0;
  std::size_t column = 0;
  if (m != begin) {
    --m;
    from = m->byte;
    column = m->column;
  }
  std::string_view between = l.substr(from, byte - from);
  return column + between.size() -
         static_cast<std::size_t>(std::count(between.begin(), between.end(), '\r'));
}

std::size_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding) {
  if (byte > line.size()) byte = line.size();
  if (encoding == PositionEncoding::utf8) return byte;
  return count_units(line, 0, 0, byte);
}

std::size_t byte_of(std::string_view line, std::size_t character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::utf8) return character < line.size() ? character : line.size();
  return find_units(line, 0, 0, character);
}

}  // namespace m30::lsp
