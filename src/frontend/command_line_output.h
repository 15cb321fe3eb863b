// The command-line mode's side of the pass: the output text on its way out,
// and each diagnostic and warning written to standard error as it
// is raised, in the form editors parse ("FILE:LINE: error: TEXT [N]").
#pragma once

#include <string>

#include "standard_streams.h"
#include "text_output.h"
#include "warning.h"
#include "warning_finder.h"

namespace m30 {

class CommandLineOutput final : public TextOutput {
 public:
  // file: the source as diagnostics name it. Warnings need the traced events
  // (source lines, for a cut line).
  // stream: where the text goes as it is made (null: it is kept whole);
  // end: how its lines end.
  CommandLineOutput(StandardStreams& io, std::string_view file, bool warnings,
                    ReplacementFile* stream, LineEnd end = LineEnd::lf,
                    Threading threading = Threading::pipelined)
      : TextOutput(warnings, stream, threading, end), io_(io), file_(file), warnings_(warnings) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override;
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

  void source_line(const Origin& at, std::string_view text) override;

 private:
  void warn(const Warning& w);

  StandardStreams& io_;
  std::string file_;
  bool warnings_;
  WarningFinder warnings_found_;
};

}  // namespace m30
