#include "source_map.h"

#include <algorithm>

namespace m30::lsp {

void SourceMap::add_pass_line(const SourceLine& line, std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  auto document_line = static_cast<std::uint32_t>(std::max(line.physical_line - 1, 0L));
  lines_.push_back({.document_line = document_line,
                    .first_column = static_cast<std::uint32_t>(line.first_column),
                    .text_begin = static_cast<std::uint32_t>(texts_.size()),
                    .text_size = static_cast<std::uint32_t>(text.size())});
  texts_.append(text);
  if (document_line >= first_of_line_.size()) first_of_line_.resize(document_line + 1, 0);
  if (first_of_line_[document_line] == 0) {
    first_of_line_[document_line] = static_cast<std::uint32_t>(lines_.size());
  }
}

const PassLine* SourceMap::line(long n) const {
  if (n < 1 || n > pass_lines()) return nullptr;
  return &lines_[static_cast<std::size_t>(n - 1)];
}

std::string_view SourceMap::text(long n) const {
  const PassLine* p = line(n);
  if (p == nullptr) return {};
  return std::string_view(texts_).substr(p->text_begin, p->text_size);
}

PassPlace SourceMap::place_at(std::size_t line, std::size_t byte) const {
  if (line >= first_of_line_.size() || first_of_line_[line] == 0) return {};
  auto column = static_cast<long>(document_.column_of_byte(line, byte));
  // The pieces of a cut line follow each other; the column lies in the last
  // one that starts at or before it. The pass lines come in the order of
  // their lines and columns.
  auto first = lines_.begin() + (first_of_line_[line] - 1);
  auto past = std::upper_bound(first, lines_.end(), column, [&](long c, const PassLine& p) {
    return p.document_line != line || c < static_cast<long>(p.first_column);
  });
  long n = past - lines_.begin();
  const PassLine& p = lines_[static_cast<std::size_t>(n - 1)];
  long offset =
      std::clamp(column - static_cast<long>(p.first_column), 0L, static_cast<long>(p.text_size));
  return {n, static_cast<std::size_t>(offset)};
}

Position SourceMap::position(std::size_t document_line, long column) const {
  std::size_t byte =
      document_.byte_of_column(document_line, static_cast<std::size_t>(std::max(column, 0L)));
  return {document_line, document_.character_at(document_line, byte, encoding_)};
}

long SourceMap::first_pass_line(long physical_line) const {
  if (physical_line < 1 || static_cast<std::size_t>(physical_line) > first_of_line_.size())
    return 0;
  return first_of_line_[static_cast<std::size_t>(physical_line - 1)];
}

Range SourceMap::columns_range(long physical_line, Columns columns) const {
  if (physical_line < 1) return {};
  auto document_line = static_cast<std::size_t>(physical_line - 1);
  return {position(document_line, columns.begin),
          position(document_line, std::max(columns.begin, columns.end))};
}

Range SourceMap::text_range(long n, std::size_t begin, std::size_t end) const {
  const PassLine* p = line(n);
  if (p == nullptr) return {};
  long first = p->first_column;
  begin = std::min<std::size_t>(begin, p->text_size);
  end = std::clamp<std::size_t>(end, begin, p->text_size);
  return {position(p->document_line, first + static_cast<long>(begin)),
          position(p->document_line, first + static_cast<long>(end))};
}

Range SourceMap::line_range(long n) const {
  const PassLine* p = line(n);
  return p != nullptr ? text_range(n, 0, p->text_size) : Range{};
}

}  // namespace m30::lsp
