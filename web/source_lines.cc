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

// The reader tells where each line it reads starts in the bytes; the starts
// of the lines of the file are those of the reads that start a line.
std::vector<long> source_line_starts(std::string_view source, EditorCount count) {
  std::vector<long> starts;
  MemorySource bytes(source);
  SourceReader reader(bytes);
  std::size_t at = 0;  // bytes of the source counted so far
  long units = 0;      // the same, as the editor counts them
  auto count_up_to = [&](std::size_t end) {
    for (; at < end; ++at) units += units_at(source, at, count);
  };
  std::string_view line;
  while (reader.read_line(&line)) {
    if (reader.first_column() != 0) continue;
    count_up_to(static_cast<std::size_t>(reader.line_start()));
    starts.push_back(units);
  }
  count_up_to(source.size());
  starts.push_back(units);
  return starts;
}

}  // namespace m30::web
