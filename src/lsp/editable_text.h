// A document's text as a change of several edits by ranges rewrites it, each
// edit on the text the one before it left (as the protocol orders them).
//
// The text is a gap buffer, the gap where the last edit ended, with where
// each line starts kept on both sides of it: an edit costs the bytes and
// the lines between it and the one before, what it removes and inserts, and
// the line it starts on, not the whole text. The text is made whole again
// once, when the edits are done (take).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document_text.h"

namespace m30::lsp {

class EditableText {
 public:
  explicit EditableText(std::string text);

  std::size_t size() const { return buffer_.size() - gap_size(); }
  // The offset of a position: its character in the encoding, on the line
  // without its line end; the end of the line past it, the end of the text
  // for a line past the last.
  std::size_t offset(std::size_t line, std::size_t character, PositionEncoding encoding);
  // Replaces the bytes [from, to) (in either order, each at most size())
  // with text.
  void replace(std::size_t from, std::size_t to, std::string_view text);
  // The text as edited; the object is left empty.
  std::string take();

 private:
  std::size_t gap_size() const { return gap_end_ - gap_begin_; }
  // The byte at offset i of the text.
  char at(std::size_t i) const { return buffer_[i < gap_begin_ ? i : i + gap_size()]; }
  std::size_t line_count() const { return before_.size() + after_.size(); }
  std::size_t line_start(std::size_t line) const;
  // The offset of a start kept after the gap.
  std::size_t after_start(std::size_t from_end) const {
    return buffer_.size() - from_end - gap_size();
  }
  void move_gap(std::size_t to);
  void reserve_gap(std::size_t bytes);

  std::string buffer_;
  std::size_t gap_begin_ = 0;
  std::size_t gap_end_ = 0;
  // Where lines start: those at or before the gap as offsets, in order; the
  // others by their distance from the buffer's end, the nearest the gap last.
  std::vector<std::size_t> before_;
  std::vector<std::size_t> after_;
};

}  // namespace m30::lsp
