#include "document_text.h"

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

}  // namespace

DocumentText::DocumentText(std::string text) : text_(std::move(text)) {
  starts_.push_back(0);
  for (std::size_t i = text_.find('\n'); i != std::string::npos; i = text_.find('\n', i + 1)) {
    starts_.push_back(i + 1);
  }
}

std::string_view DocumentText::line(std::size_t i) const {
  if (i >= starts_.size()) return {};
  std::size_t start = starts_[i];
  std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
  std::string_view line = std::string_view(text_).substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::size_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding) {
  if (byte > line.size()) byte = line.size();
  if (encoding == PositionEncoding::utf8) return byte;
  std::size_t units = 0;
  for (std::size_t i = 0; i < byte;) {
    std::size_t n = sequence_length(static_cast<unsigned char>(line[i]));
    units += units_of(n);
    i += n;
  }
  return units;
}

std::size_t byte_of(std::string_view line, std::size_t character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::utf8) return character < line.size() ? character : line.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < line.size() && units < character) {
    std::size_t n = sequence_length(static_cast<unsigned char>(line[i]));
    units += units_of(n);
    i += n;
  }
  return i < line.size() ? i : line.size();
}

}  // namespace m30::lsp
