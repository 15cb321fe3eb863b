#include "dialogue_output.h"

namespace m30 {

void DialogueOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  console_.print(error_message(d.at.line.line_no, number_of(d.kind)));
}

// A missing ".code" is only a note: it is no diagnostic and does not keep
// aa.yy from being written. An open definition passes silently.
void DialogueOutput::end_of_source(const SourceEnd& end) {
  if (!end.code_seen) console_.print("\n code seg not encountered");
}

}  // namespace m30
