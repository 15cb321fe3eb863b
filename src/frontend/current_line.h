// The line of the file being read, as the traced source_line events hand its
// pieces over: the 79-character read cuts a longer line, so one line of the
// file may come as several pieces. A front end keeps it to show the line
// under a message, and to find the columns of its tokens. It is a copy, so
// it outlives the pass's own buffer (a fatal stop's message is made after
// the pass has unwound). At most kKept characters of a line are kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "origin.h"
#include "tokenizer.h"

namespace m30 {

class CurrentLine {
 public:
  static constexpr std::size_t kKept = 4096;

  CurrentLine() { text_.reserve(256); }

  // The piece read at `at` (its line feed, if any, not kept). A piece that
  // starts a line of the file replaces what was kept.
  void read(const Origin& at, std::string_view piece) {
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (at.line.first_column == 0 || at.line.physical_line != line_) {
      text_.clear();
      line_ = at.line.physical_line;
    }
    piece_start_ = text_.size();
    if (text_.size() < kKept) text_.append(piece.substr(0, kKept - text_.size()));
    piece_first_column_ = at.line.first_column;
  }

  // The line of the file it is (0 before the first read).
  long physical_line() const { return line_; }
  // The line as read so far.
  std::string_view text() const { return text_; }

  // The columns of token number n (0: the first) of the piece read last, as
  // the pass counts columns (from the start of the line of the file); begin
  // == end at the end of the piece when it has fewer tokens.
  Columns token_columns(int n) const {
    std::string_view piece = std::string_view(text_).substr(piece_start_);
    Tokenizer tokens(piece);
    std::string_view token;
    for (int i = 0; i <= n; ++i) token = tokens.next();
    long begin = piece_first_column_ + static_cast<long>(token.data() - piece.data());
    if (token.empty()) begin = piece_first_column_ + static_cast<long>(piece.size());
    return {begin, begin + static_cast<long>(token.size())};
  }

  // The tokens of the piece read last.
  Tokenizer tokens() const { return Tokenizer(std::string_view(text_).substr(piece_start_)); }

 private:
  std::string text_;
  long line_ = 0;
  std::size_t piece_start_ = 0;  // where the piece read last starts in text_
  long piece_first_column_ = 0;  // and in the line of the file
};

}  // namespace m30
