// Fatal stops. The core never ends the program itself: it throws a FatalStop,
// and the driver prints the stop's message, waits for a key where the stop
// calls for one, and returns status 2.
#pragma once

namespace m30 {

enum class FatalKind {
  open_error,           // a file cannot be opened, or the source cannot be read
  memory,               // no memory left (a definition-table node, the output text, ...)
  stack_full,           // a 50th entry pushed on the parameter stack
  stack_empty,          // a pop on the empty parameter stack (a stray "mend")
  write_error,          // aa.yy could not be written
  expansion_too_large,  // runaway expansion passed the output or replay bound
};

struct FatalStop {
  FatalKind kind;
};

}  // namespace m30
