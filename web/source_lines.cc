#include "source_lines.h"

#include "memory_source.h"
#include "source_reader.h"

namespace m30::web {

namespace {

// A byte that starts a character, and how many UTF-16 units that character
// takes: one, or two for one of four bytes (outside the basic plane).
long units_of(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;  // a continuation byte
  return byte >= 0xF0 ? 2 : 1;
}

}  // namespace

long utf16_length(std::string_view utf8) {
  long units = 0;
  for (char c : utf8) units += units_of(static_cast<unsigned char>(c));
  return units;
}

// The reader hands out the source's bytes in order, less what it drops: each
// line is matched against the source from where the last one ended, skipping
// carriage returns. A line that ends short of 79 characters without a line
// feed ended at a NUL (or at the end of the source): the reader skipped the
// rest of that physical line.
std::vector<long> source_line_starts(std::string_view source) {
  std::vector<long> starts;
  MemorySource bytes(source);
  SourceReader reader(bytes);
  std::size_t at = 0;  // bytes of the source matched so far
  long units = 0;      // the same, in UTF-16 units
  auto step = [&] { units += units_of(static_cast<unsigned char>(source[at++])); };
  auto skip_returns = [&] {
    while (at < source.size() && source[at] == '\r') step();
  };
  auto skip_physical_line = [&] {
    while (at < source.size() && source[at] != '\n') step();
    if (at < source.size()) step();
  };

  std::string_view line;
  while (reader.read_line(&line)) {
    starts.push_back(units);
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
  starts.push_back(units + utf16_length(source.substr(at)));
  return starts;
}

}  // namespace m30::web
