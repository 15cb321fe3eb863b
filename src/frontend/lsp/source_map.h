// Where the pass's lines lie in the document. The pass counts the lines it
// reads, and a line longer than 78 characters is read as two (the
// 79-character read), so its line numbers are not the document's: each
// source line the pass hands over is placed here, on its document line and
// at the byte where it starts in it.
//
// Every range the server sends goes through here. Until the pass's events
// carry columns, a pass line is shown as the whole of its part of the
// document line (line_range).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document_text.h"
#include "protocol.h"

namespace m30::lsp {

// A line of the pass: its document line and the bytes of that line it holds.
struct PassSpan {
  std::uint32_t document_line = 0;
  std::uint32_t offset = 0;  // past 0 only for the rest of a cut line
  std::uint32_t length = 0;  // up to the line end
};

class SourceMap {
 public:
  SourceMap(const DocumentText& document, PositionEncoding encoding)
      : document_(document), encoding_(encoding) {}

  // The next line the pass read (pass lines come in order, from 1), as read:
  // with its line feed, or without one when the read cut the line.
  void add_pass_line(std::string_view text);

  long pass_lines() const { return static_cast<long>(spans_.size()); }
  // The span of pass line n (from 1); null for a line the pass never read.
  const PassSpan* span(long n) const;
  // The text of pass line n in the document (empty for none).
  std::string_view text(long n) const;
  // The pass line that holds byte `byte` of document line `line`, or 0.
  long pass_line_at(std::size_t line, std::size_t byte) const;

  // The whole of pass line n; a line the pass never read (0 included) is the
  // document's first position.
  Range line_range(long n) const;
  // Bytes [begin, end) of pass line n's text.
  Range byte_range(long n, std::size_t begin, std::size_t end) const;

  const DocumentText& document() const { return document_; }
  PositionEncoding encoding() const { return encoding_; }

 private:
  const DocumentText& document_;
  PositionEncoding encoding_;
  std::vector<PassSpan> spans_;
  std::vector<std::uint32_t> first_of_line_;  // first pass line (from 1) of each document line
  bool last_cut_ = false;
};

}  // namespace m30::lsp
