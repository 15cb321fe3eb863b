// The dialogue's side of the pass: the output text on its way to aa.yy, and
// each diagnostic printed on the console as it is raised, in the catalogue's
// words, counted against the run's bound as it is printed.
#pragma once

#include "console.h"
#include "output_budget.h"
#include "output/text_output.h"

namespace m30 {

class DialogueOutput final : public TextOutput {
 public:
  // aa: where the text streams to as it is made (null: it is kept whole),
  // with CRLF line ends. budget: where the messages printed are counted
  // (null: nowhere).
  explicit DialogueOutput(Console& console, ReplacementFile* aa = nullptr,
                          OutputBudget* budget = nullptr)
      : TextOutput(false, aa, LineEnd::crlf), console_(console), budget_(budget) {}

  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

 private:
  void print(std::string_view message);

  Console& console_;
  OutputBudget* budget_;
};

}  // namespace m30
