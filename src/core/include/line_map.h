// Where the lines that definitions record lie in the file. Nodes and macro
// entries keep the line as the pass counts it (origin.h); the map gives the
// line of the file and the column for those of them that a longer line of the
// file, cut by the 79-character read, moved from where the count puts them.
// It holds one entry for each recorded line whose place is not what the
// entry before it implies, so no more than one for each longer line read
// before a recorded one: for a source without such lines it stays empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "origin.h"

namespace m30 {

class LineMap {
 public:
  // A line that a definition recorded, with where it lies. Lines are noted in
  // the order the pass reads them.
  void note(const SourceLine& line) {
    if (place_of(line.line_no).physical_line == line.physical_line && line.first_column == 0) {
      return;
    }
    if (!moved_.empty() && moved_.back().line_no == line.line_no) return;
    moved_.push_back(line);
  }

  // Where line_no lies, for a line that was noted: exact for those; for any
  // other line, what the last noted line before it implies.
  SourceLine place_of(long line_no) const {
    auto after =
        std::upper_bound(moved_.begin(), moved_.end(), line_no,
                         [](long n, const SourceLine& entry) { return n < entry.line_no; });
    if (after == moved_.begin()) return {line_no, line_no, 0};
    const SourceLine& entry = *(after - 1);
    if (entry.line_no == line_no) return entry;
    return {line_no, line_no - (entry.line_no - entry.physical_line), 0};
  }

  // The entries held, and the most memory each takes: the array doubles, and
  // while it does the old one stands beside the new one, touched only as far
  // as the entries are copied into it: two entries an entry at that moment.
  std::size_t size() const { return moved_.size(); }
  static constexpr std::size_t kPeakBytesPerEntry = 2 * sizeof(SourceLine);

 private:
  std::vector<SourceLine> moved_;  // in the order of line_no
};

}  // namespace m30
