#include "source_map.h"

#include <algorithm>

#include "warning_finder.h"

namespace m30::lsp {

void SourceMap::add_pass_line(std::string_view text) {
  PassSpan span;
  if (last_cut_ && !spans_.empty()) {
    const PassSpan& before = spans_.back();
    span.document_line = before.document_line;
    span.offset = before.offset + before.length;
  } else {
    span.document_line = static_cast<std::uint32_t>(first_of_line_.size());
    first_of_line_.push_back(static_cast<std::uint32_t>(spans_.size() + 1));
  }
  // The read drops carriage returns, so its count can fall short of the
  // document's; the rest of a line that was not cut is all of it.
  std::string_view line = document_.line(span.document_line);
  std::size_t offset = std::min<std::size_t>(span.offset, line.size());
  span.offset = static_cast<std::uint32_t>(offset);
  last_cut_ = WarningFinder::is_cut(text);
  std::size_t length =
      last_cut_ ? std::min(text.size(), line.size() - offset) : line.size() - offset;
  span.length = static_cast<std::uint32_t>(length);
  spans_.push_back(span);
}

const PassSpan* SourceMap::span(long n) const {
  if (n < 1 || n > pass_lines()) return nullptr;
  return &spans_[static_cast<std::size_t>(n - 1)];
}

std::string_view SourceMap::text(long n) const {
  const PassSpan* s = span(n);
  if (s == nullptr) return {};
  return document_.line(s->document_line).substr(s->offset, s->length);
}

long SourceMap::pass_line_at(std::size_t line, std::size_t byte) const {
  if (line >= first_of_line_.size()) return 0;
  long n = first_of_line_[line];
  // The parts of a cut line follow each other; byte lies in the last part
  // that starts at or before it.
  while (n < pass_lines() && spans_[static_cast<std::size_t>(n)].document_line == line &&
         spans_[static_cast<std::size_t>(n)].offset <= byte) {
    ++n;
  }
  return n;
}

Range SourceMap::line_range(long n) const {
  const PassSpan* s = span(n);
  if (s == nullptr) return {};
  return byte_range(n, 0, s->length);
}

Range SourceMap::byte_range(long n, std::size_t begin, std::size_t end) const {
  const PassSpan* s = span(n);
  if (s == nullptr) return {};
  std::string_view line = document_.line(s->document_line);
  begin = std::min<std::size_t>(begin, s->length) + s->offset;
  end = std::min<std::size_t>(end, s->length) + s->offset;
  return {{s->document_line, character_of(line, begin, encoding_)},
          {s->document_line, character_of(line, end, encoding_)}};
}

}  // namespace m30::lsp
