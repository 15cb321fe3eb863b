#include "command_line_output.h"

#include "diagnostic_text.h"
#include "source_reader.h"
#include "tables.h"
#include "tokenizer.h"

namespace m30 {

void CommandLineOutput::instruction_line(long line_no, std::string_view mnemonic,
                                         std::string_view operand) {
  if (!diagnosed_) file_buffer.append_instruction(mnemonic, operand);
  // In a source line the comment after a lone mnemonic is taken for its
  // operand ("STOP ; halt"); a body line with it is a diagnostic already.
  if (warnings_ && depth_ == 0 && is_comment(operand)) {
    warn({.kind = WarningKind::comment_as_operand,
          .line_no = line_no,
          .mnemonic = mnemonic,
          .operand = operand});
  }
}

void CommandLineOutput::diagnostic(const Diagnostic& d) {
  diagnosed_ = true;
  io_.print_error(diagnostic_line(file_, d));
}

// A line the read cut is reported once its rest has been read as a line of
// its own: a last line of exactly 79 characters is cut by nothing.
void CommandLineOutput::source_line(long line_no, std::string_view text) {
  if (cut_line_ != 0) warn({.kind = WarningKind::line_split, .line_no = cut_line_});
  bool cut = text.size() == SourceReader::kLineLimit && text.back() != '\n';
  cut_line_ = cut ? line_no : 0;
}

void CommandLineOutput::end_of_source(const SourceEnd& end) {
  if (end.open != nullptr) {
    warn({.kind = WarningKind::definition_open_at_end,
          .line_no = end.open_line,
          .macro = tables() != nullptr ? macro_name(*tables(), *end.open) : std::string_view()});
  }
  if (!end.code_seen) warn({.kind = WarningKind::no_code_line});
}

void CommandLineOutput::warn(const Warning& w) {
  if (warnings_) io_.print_error(warning_line(file_, w));
}

}  // namespace m30
