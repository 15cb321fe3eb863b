// The command-line mode's side of the pass: the output text on its way out,
// and each diagnostic and warning written to standard error as it
// is raised, in the form editors parse ("FILE:LINE: error: TEXT [N]").
#pragma once

#include <string>

#include "output_text.h"
#include "pass_output.h"
#include "standard_streams.h"
#include "warning.h"
#include "warning_finder.h"

namespace m30 {

class CommandLineOutput final : public PassOutput {
 public:
  // file: the source as diagnostics name it. Warnings need the traced events
  // (source lines for a cut line, expansions to tell source lines apart).
  // stream: where the text goes as it is made (null: it is kept whole).
  CommandLineOutput(StandardStreams& io, std::string_view file, bool warnings,
                    ReplacementFile* stream, Threading threading = Threading::pipelined)
      : PassOutput(warnings),
        file_buffer(stream, threading),
        io_(io),
        file_(file),
        warnings_(warnings) {}

  void instruction_line(long line_no, std::string_view mnemonic, std::string_view operand) override;
  void label_line(long, std::string_view placed, std::string_view) override {
    if (!diagnosed_) file_buffer.append_label(placed);
  }
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

  void source_line(long line_no, std::string_view text) override;
  void expansion_begin(long, const MNT&, int depth) override {
    warnings_found_.expansion_begin(depth);
  }
  void expansion_end(long, const MNT&, int depth) override { warnings_found_.expansion_end(depth); }

  // The output text; no longer kept once a diagnostic was raised, as it will
  // not be written then.
  OutputText file_buffer;

 private:
  void warn(const Warning& w);

  StandardStreams& io_;
  std::string file_;
  bool warnings_;
  bool diagnosed_ = false;
  WarningFinder warnings_found_;
};

}  // namespace m30
