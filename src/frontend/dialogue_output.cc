#include "dialogue_output.h"

namespace m30 {

// The text will not be written now.
void DialogueOutput::diagnostic(const Diagnostic& d) {
  file_buffer.discard();
  console_.print(error_message(d.at.line.line_no, number_of(d.kind)));
}

// A missing ".code" is only a note: it is no diagnostic and does not keep
// aa.yy from being written. An open definition passes silently.
void DialogueOutput::end_of_source(const SourceEnd& end) {
  if (!end.code_seen) console_.print("\n code seg not encountered");
}

}  // namespace m30
