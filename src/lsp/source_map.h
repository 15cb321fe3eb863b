// Where the pass's lines lie in the document, as the pass's events say: each
// source line the pass reads is handed over with its line of the file and
// the column its read starts at (origin.h), and every range the server sends
// is made here from a line of the file and columns in it.
//
// A column counts the characters the read takes from its line of the file.
// The read drops carriage returns, so on a line that holds one before its
// end a column is turned into the document's byte by skipping them; on any
// other line the two are the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document_text.h"
#include "origin.h"
#include "protocol.h"

namespace m30::lsp {

// A line of the pass: its line in the document and what the read took.
struct PassLine {
  std::uint32_t document_line = 0;  // from 0
  std::uint32_t first_column = 0;   // past 0 only for the rest of a cut line
  std::uint32_t text_begin = 0;     // its text in the map's copy of the texts
  std::uint32_t text_size = 0;      // the line feed left out
};

// A place on a line of the pass: the line (from 1, 0 for none) and a byte of
// its text.
struct PassPlace {
  long line = 0;
  std::size_t offset = 0;
};

class SourceMap {
 public:
  SourceMap(const DocumentText& document, PositionEncoding encoding)
      : document_(document), encoding_(encoding) {}

  // The next line the pass read (they come in order, from 1): where it lies
  // and its text as read, with its line feed or, for a line the read cut,
  // without one.
  void add_pass_line(const SourceLine& line, std::string_view text);

  long pass_lines() const { return static_cast<long>(lines_.size()); }
  // Pass line n (from 1); null for a line the pass never read.
  const PassLine* line(long n) const;
  // The text of pass line n as the pass read it, without its line feed
  // (empty for none).
  std::string_view text(long n) const;
  // The pass line that holds byte `byte` of document line `line`; line 0 for
  // a place the pass never read.
  PassPlace place_at(std::size_t line, std::size_t byte) const;

  // The first pass line (from 1) read from physical line `physical_line`
  // (from 1, as origins count); 0 for a line the pass never read.
  long first_pass_line(long physical_line) const;
  // Columns of physical line `physical_line` (from 1, as origins count).
  Range columns_range(long physical_line, Columns columns) const;
  // Bytes [begin, end) of the text of pass line n.
  Range text_range(long n, std::size_t begin, std::size_t end) const;
  // The whole text of pass line n; for a line the pass never read (0
  // included), the document's first position.
  Range line_range(long n) const;

  const DocumentText& document() const { return document_; }
  PositionEncoding encoding() const { return encoding_; }
  // The memory held, in bytes (the document not included).
  std::size_t bytes_held() const {
    return lines_.capacity() * sizeof(PassLine) + texts_.capacity() +
           first_of_line_.capacity() * sizeof(std::uint32_t);
  }

 private:
  Position position(std::size_t document_line, long column) const;

  const DocumentText& document_;
  PositionEncoding encoding_;
  std::vector<PassLine> lines_;
  std::string texts_;  // the pass lines' texts, one after the other
  // The first pass line (from 1) of each document line, 0 for one the pass
  // did not read.
  std::vector<std::uint32_t> first_of_line_;
};

}  // namespace m30::lsp
