// The line of the file being read, as the traced source_line events hand its
// pieces over: the 79-character read cuts a longer line, so one line of the
// file may come as several pieces. A front end keeps it to show the line
// under a message, and to find the columns of its tokens.
//
// A line read whole is kept as the pass's own view of it, valid until the
// next source line is read (PassOutput::source_line); only the pieces of a
// cut line are copied, and hold() copies the line when the view is about to
// go (a fatal stop; lose_view() when it has gone already). At most kKept characters of a copied
// line are kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fatal.h"
#include "origin.h"
#include "pass_output.h"
#include "tokenizer.h"

namespace m30 {

class CurrentLine {
 public:
  static constexpr std::size_t kKept = 4096;

  // The piece read at `at` (its line feed, if any, not kept), cut: whether
  // the read cut it, so that the rest of its line follows. A piece that
  // starts a line of the file replaces what was kept. Inline and without a
  // copy for a line read whole, as it runs for every line read.
  void read(const Origin& at, std::string_view piece, bool cut) {
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    bool continues = at.line.first_column > 0 && at.line.physical_line == line_;
    line_ = at.line.physical_line;
    piece_first_column_ = at.line.first_column;
    if (!continues && !cut) {
      text_ = piece;
      piece_start_ = 0;
      return;
    }
    if (!continues) copy_.clear();
    piece_start_ = copy_.size();
    copy_.append(piece.substr(0, copy_.size() < kKept ? kKept - copy_.size() : 0));
    text_ = copy_;
  }

  // Copies the line, so that it outlives the pass's view of it.
  void hold() {
    if (text_.data() == copy_.data()) return;
    copy_.assign(text_);
    text_ = copy_;
  }

  // The pass's view has gone (a read error came while the next line was
  // read): a copied line stays, a line read whole is lost, its number kept.
  void lose_view() {
    if (text_.data() == copy_.data()) return;
    text_ = {};
    piece_start_ = 0;
  }

  // The pass stops: the line is kept for the stop's message, unless a read
  // error took it (PassOutput::pass_stops).
  void keep_past(const FatalStop& stop) {
    if (stop.kind == FatalKind::open_error) {
      lose_view();
    } else {
      hold();
    }
  }

  // The line of the file it is (0 before the first read).
  long physical_line() const { return line_; }
  // The line as read so far.
  std::string_view text() const { return text_; }

  // The columns of token number n (0: the first) of the piece read last, as
  // the pass counts columns (from the start of the line of the file); begin
  // == end at the end of the piece when it has fewer tokens.
  Columns token_columns(int n) const {
    std::string_view piece = piece_text();
    Tokenizer tokens(piece);
    std::string_view token;
    for (int i = 0; i <= n; ++i) token = tokens.next();
    long begin = piece_first_column_ + static_cast<long>(token.data() - piece.data());
    if (token.empty()) begin = piece_first_column_ + static_cast<long>(piece.size());
    return {begin, begin + static_cast<long>(token.size())};
  }

  // The tokens of the piece read last.
  Tokenizer tokens() const { return Tokenizer(piece_text()); }

 private:
  std::string_view piece_text() const {
    return piece_start_ <= text_.size() ? text_.substr(piece_start_) : std::string_view();
  }

  std::string_view text_;  // the pass's view, or copy_
  std::string copy_;
  long line_ = 0;
  std::size_t piece_start_ = 0;  // where the piece read last starts in text_
  long piece_first_column_ = 0;  // and in the line of the file
};

// The line being read, kept for the carets under a front end's messages
// (and whatever else it shows of a message's line): a pass output of its
// own, plugged in beside that front end's only when it shows them.
class CaretLine final : public PassOutput {
 public:
  CaretLine() : PassOutput(true) {}

  const CurrentLine& line() const { return line_; }

  void source_line(const Origin& at, std::string_view text, bool cut) override {
    line_.read(at, text, cut);
  }
  void pass_stops(const FatalStop& stop) override { line_.keep_past(stop); }

  void instruction_line(const Origin&, std::string_view, std::string_view) override {}
  void label_line(const Origin&, std::string_view, std::string_view, long) override {}
  void diagnostic(const Diagnostic&) override {}
  void end_of_source(const SourceEnd&) override {}

 private:
  CurrentLine line_;
};

}  // namespace m30
