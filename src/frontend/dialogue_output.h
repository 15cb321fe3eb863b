// The dialogue's side of the pass: the output text on its way to aa.yy, and
// each diagnostic printed on the console as it is raised, in the catalogue's
// words.
#pragma once

#include "console.h"
#include "output_text.h"
#include "pass_output.h"

namespace m30 {

class DialogueOutput final : public PassOutput {
 public:
  // aa: where the text streams to as it is made (null: it is kept whole).
  explicit DialogueOutput(Console& console, ReplacementFile* aa = nullptr,
                          Threading threading = Threading::pipelined)
      : file_buffer(aa, threading), console_(console) {}

  void instruction_line(const Origin&, std::string_view mnemonic,
                        std::string_view operand) override {
    file_buffer.append_instruction(mnemonic, operand);
  }
  void label_line(const Origin&, std::string_view placed, std::string_view) override {
    file_buffer.append_label(placed);
  }
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

  // The output text, discarded at the first diagnostic.
  OutputText file_buffer;

 private:
  Console& console_;
};

}  // namespace m30
