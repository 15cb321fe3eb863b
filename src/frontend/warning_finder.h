// Finding the warnings in what the pass hands over, for every front end that
// words them: each event that can show one goes through the finder, which
// hands each warning it finds to the caller's warn(const Warning&), in the
// order the pass met them. The finder needs the traced source lines.
#pragma once

#include <string_view>

#include "pass_output.h"
#include "source_reader.h"
#include "tokenizer.h"
#include "warning.h"

namespace m30 {

class WarningFinder {
 public:
  // In a source line the comment after a lone mnemonic is taken for its
  // operand ("STOP ; halt"); a body line with it is a diagnostic already.
  template <class Warn>
  void instruction_line(const Origin& at, std::string_view mnemonic, std::string_view operand,
                        Warn&& warn) {
    if (!at.replayed() && is_comment(operand)) {
      warn(Warning{.kind = WarningKind::comment_as_operand,
                   .line_no = at.line.line_no,
                   .mnemonic = mnemonic,
                   .operand = operand});
    }
  }

  // A line the read cut is reported once its rest has been read as a line of
  // its own: a last line of exactly 79 characters is cut by nothing.
  template <class Warn>
  void source_line(const Origin& at, std::string_view text, Warn&& warn) {
    if (cut_line_ != 0) warn(Warning{.kind = WarningKind::line_split, .line_no = cut_line_});
    cut_line_ = is_cut(text) ? at.line.line_no : 0;
  }

  // open_macro: the name of the definition still open at the end (end.open),
  // empty when it has none or no definition is open.
  template <class Warn>
  void end_of_source(const SourceEnd& end, std::string_view open_macro, Warn&& warn) {
    if (end.open != nullptr) {
      warn(Warning{.kind = WarningKind::definition_open_at_end,
                   .line_no = end.open_line,
                   .macro = open_macro});
    }
    if (!end.code_seen) warn(Warning{.kind = WarningKind::no_code_line});
  }

  // True when the 79-character read took the whole of its limit and no line
  // feed: whatever followed on that line in the source is read as the next
  // line.
  static bool is_cut(std::string_view text) {
    return text.size() == SourceReader::kLineLimit && text.back() != '\n';
  }

 private:
  long cut_line_ = 0;  // a line the read cut, until the next one shows
};

}  // namespace m30
