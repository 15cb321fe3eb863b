// The side of a front end that keeps the output text: each line appended as
// the pass makes it, and nothing kept once a diagnostic is raised, since a
// source with errors gets no output. The dialogue's and the command line's
// outputs build on it, adding what they print.
#pragma once

#include "output_text.h"
#include "pass_output.h"

namespace m30 {

class TextOutput : public PassOutput {
 public:
  // stream: where the text goes as it is made (null: it is kept whole);
  // end: how its lines end.
  TextOutput(bool traced, ReplacementFile* stream, LineEnd end)
      : PassOutput(traced), file_buffer(stream, end) {}

  void instruction_line(const Origin&, std::string_view mnemonic,
                        std::string_view operand) override {
    file_buffer.append_instruction(mnemonic, operand);
  }
  void label_line(const Origin&, std::string_view placed, std::string_view, long) override {
    file_buffer.append_label(placed);
  }
  // The text will not be written now.
  void diagnostic(const Diagnostic&) override { file_buffer.discard(); }

  OutputText file_buffer;
};

}  // namespace m30
