// A pass output that keeps what the pass hands over, for the tests of the
// core and the fuzz target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "line_shapes.h"
#include "pass_output.h"

namespace m30 {

// Keeps what the pass hands over: the output text as one string and the
// numbers of the diagnostics in order.
class MemoryOutput : public PassOutput {
 public:
  explicit MemoryOutput(bool traced = false) : PassOutput(traced) {}

  void instruction_line(const Origin&, std::string_view mnemonic,
                        std::string_view operand) override {
    text += instruction_line_text(mnemonic, operand);
    text += '\n';
  }
  void label_line(const Origin&, std::string_view placed, std::string_view, long) override {
    text += label_line_text(placed);
    text += '\n';
  }
  void diagnostic(const Diagnostic& d) override { diagnostics.push_back(number_of(d.kind)); }
  void end_of_source(const SourceEnd& end) override {
    ended = true;
    code_seen = end.code_seen;
  }

  std::string text = std::string(kTextStart);
  std::vector<int> diagnostics;
  bool ended = false;
  bool code_seen = false;
};

}  // namespace m30
