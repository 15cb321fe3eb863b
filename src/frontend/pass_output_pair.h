// Two outputs of one pass: every event goes to the first, then to the second.
// A traced event goes only to those of the two that asked for traced events,
// as the pass would do for each on its own. A run with one output uses it
// directly and pays nothing for this.
#pragma once

#include <string_view>

#include "pass_output.h"

namespace m30 {

class PassOutputPair final : public PassOutput {
 public:
  // Both must outlive the pair.
  PassOutputPair(PassOutput& first, PassOutput& second)
      : PassOutput(first.traced() || second.traced()), first_(first), second_(second) {}

  void attach(const Tables& tables) override {
    PassOutput::attach(tables);
    first_.attach(tables);
    second_.attach(tables);
  }

  void instruction_line(long line_no, std::string_view mnemonic,
                        std::string_view operand) override {
    first_.instruction_line(line_no, mnemonic, operand);
    second_.instruction_line(line_no, mnemonic, operand);
  }
  void label_line(long line_no, std::string_view placed, std::string_view passed) override {
    first_.label_line(line_no, placed, passed);
    second_.label_line(line_no, placed, passed);
  }
  void diagnostic(const Diagnostic& d) override {
    first_.diagnostic(d);
    second_.diagnostic(d);
  }
  void end_of_source(const SourceEnd& end) override {
    first_.end_of_source(end);
    second_.end_of_source(end);
  }

  void source_line(long line_no, std::string_view text) override {
    if (first_.traced()) first_.source_line(line_no, text);
    if (second_.traced()) second_.source_line(line_no, text);
  }
  void definition_header(long line_no, const MNT& macro) override {
    if (first_.traced()) first_.definition_header(line_no, macro);
    if (second_.traced()) second_.definition_header(line_no, macro);
  }
  void definition_line(long line_no, const MNT& macro, const macro_def_table& node,
                       long number) override {
    if (first_.traced()) first_.definition_line(line_no, macro, node, number);
    if (second_.traced()) second_.definition_line(line_no, macro, node, number);
  }
  void expansion_begin(long call_line, const MNT& macro, int depth) override {
    if (first_.traced()) first_.expansion_begin(call_line, macro, depth);
    if (second_.traced()) second_.expansion_begin(call_line, macro, depth);
  }
  void expansion_end(long call_line, const MNT& macro, int depth) override {
    if (first_.traced()) first_.expansion_end(call_line, macro, depth);
    if (second_.traced()) second_.expansion_end(call_line, macro, depth);
  }

 private:
  PassOutput& first_;
  PassOutput& second_;
};

}  // namespace m30
