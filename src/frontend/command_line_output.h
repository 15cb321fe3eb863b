// The command-line mode's side of the pass: the output text on its way out,
// and each diagnostic and warning written to standard error as it is raised,
// in the form editors parse ("FILE:LINE: error: TEXT [N]"). What it writes
// there counts against the run's bound, and past a number of errors the
// rest are only counted, so that standard error stays short whatever the
// source.
#pragma once

#include <string>

#include "output_budget.h"
#include "standard_streams.h"
#include "text_output.h"
#include "warning.h"
#include "warning_finder.h"

namespace m30 {

class CommandLineOutput final : public TextOutput {
 public:
  // file: the source as diagnostics name it. Warnings need the traced events
  // (source lines, for a cut line).
  // stream: where the text goes as it is made (null: it is kept whole).
  // budget: where the lines written to standard error are counted (null:
  // nowhere). max_errors: the errors shown, 0 for all of them.
  CommandLineOutput(StandardStreams& io, std::string_view file, bool warnings,
                    ReplacementFile* stream, Threading threading = Threading::pipelined,
                    OutputBudget* budget = nullptr, long max_errors = 0)
      : TextOutput(warnings, stream, threading),
        io_(io),
        file_(file),
        warnings_(warnings),
        budget_(budget),
        max_errors_(max_errors) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override;
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

  void source_line(const Origin& at, std::string_view text) override;

  // The line that says how many errors were not shown, when there were
  // any; once, after the pass or its fatal stop.
  void note_errors_left_out();

  // Every diagnostic raised, shown or not.
  long errors() const { return errors_; }

 private:
  void warn(const Warning& w);
  void print(const std::string& line);

  StandardStreams& io_;
  std::string file_;
  bool warnings_;
  WarningFinder warnings_found_;
  OutputBudget* budget_;
  long max_errors_;
  long errors_ = 0;
  bool noted_ = false;
};

}  // namespace m30
