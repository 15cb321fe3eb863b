#include "source_lines.h"

#include "memory_source.h"
#include "source_reader.h"

namespace m30::web {

namespace {

// The characters that the byte at text[at] adds as the editor counts them.
// In UTF-8: the UTF-16 units of the character it starts, one, or two for one
// of four bytes (outside the basic plane), and none for a continuation byte.
long units_at(std::string_view text, std::size_t at, EditorCount count) {
  auto byte = static_cast<unsigned char>(text[at]);
  if (count.crlf_as_one && byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return 0;
  if (!count.utf8) return 1;
  if ((byte & 0xC0) == 0x80) return 0;
  return byte >= 0xF0 ? 2 : 1;
}

}  // namespace

long editor_length(std::string_view text, EditorCount count) {
  long units = 0;
  for (std::size_t at = 0; at < text.size(); ++at) units += units_at(text, at, count);
  return units;
}

// The reader hands out the source's bytes in order, less what it drops: each
// line is matched against the source from where the last one ended, skipping
// carriage returns. A line that ends short of 79 characters without a line
// feed ended at a NUL (or at the end of the source): the reader skipped the
// rest of that physical line.
std::vector<long> source_line_starts(std::string_view source, EditorCount count) {
  std::vector<long> starts;
  MemorySource bytes(source);
  SourceReader reader(bytes);
  std::size_t at = 0;  // bytes of the source matched so far
  long units = 0;      // the same, as the editor counts them
  auto step = [&] {
    units += units_at(source, at, count);
    ++at;
  };
  auto skip_returns = [&] {
    while (at < source.size() && source[at] == '\r') step();
  };
  auto skip_physical_line = [&] {
    while (at < source.size() && source[at] != '\n') step();
    if (at < source.size()) step();
  };

  std::string_view line;
  while (reader.read_line(&line)) {
    if (reader.first_column() == 0) starts.push_back(units);
    for (char c : line) {
      skip_returns();
      if (at >= source.size() || source[at] != c) break;
      step();
    }
    if (line.size() < SourceReader::kLineLimit && (line.empty() || line.back() != '\n')) {
      skip_returns();
      if (at < source.size() && source[at] == '\0') skip_physical_line();
    }
  }
  starts.push_back(units + editor_length(source.substr(at), count));
  return starts;
}

}  // namespace m30::web
