#include "dialogue/dialogue_output.h"

namespace m30 {

// A message that would pass the bound is the runaway stop instead.
void DialogueOutput::print(std::string_view message) {
  if (budget_ != nullptr) budget_->count(message.size());
  console_.print(message);
}

void DialogueOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  print(error_message(d.at.line.line_no, number_of(d.kind)));
}

// A missing ".code" is only a note: it is no diagnostic and does not keep
// aa.yy from being written. An open definition passes silently.
void DialogueOutput::end_of_source(const SourceEnd& end) {
  if (!end.code_seen) print("\n code seg not encountered");
}

}  // namespace m30
