// The dialogue's side of the pass: the output text on its way to aa.yy, and
// each diagnostic printed on the console as it is raised, in the catalogue's
// words.
#pragma once

#include "console.h"
#include "text_output.h"

namespace m30 {

class DialogueOutput final : public TextOutput {
 public:
  // aa: where the text streams to as it is made (null: it is kept whole),
  // with CRLF line ends.
  explicit DialogueOutput(Console& console, ReplacementFile* aa = nullptr,
                          Threading threading = Threading::pipelined)
      : TextOutput(false, aa, threading, LineEnd::crlf), console_(console) {}

  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

 private:
  Console& console_;
};

}  // namespace m30
