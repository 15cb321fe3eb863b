// Fatal stops. The core never ends the program itself: it throws a FatalStop,
// and the front end prints the stop's message, waits for a key where the stop
// calls for one, and returns status 2.
#pragma once

#include <cstdint>
#include <string>

namespace m30 {

enum class FatalKind {
  open_error,           // a file cannot be opened, or the source cannot be read
  memory,               // no memory left (a definition-table node, the output text, ...)
  stack_full,           // a call frame would pass the parameter stack's 49 entries
  stack_empty,          // a "mend" with no call in progress (a stray "mend")
  write_error,          // the output could not be written
  expansion_too_large,  // runaway expansion passed one of the bounds
};

// The bounds on runaway expansion (expansion_too_large).
enum class Bound {
  none,
  output_bytes,  // the output text with all that an expansion makes beside it
  nodes_taken,   // lines taken from the definition table
};

struct FatalStop {
  FatalKind kind;

  // Where the pass stood (stack_full, stack_empty, expansion_too_large): the
  // source line being handled and the macro being called (stack_full) or the
  // innermost one being expanded (expansion_too_large); empty when none.
  long line_no = 0;
  std::string macro{};

  // expansion_too_large: the bound passed and its value.
  Bound bound = Bound::none;
  std::uint64_t limit = 0;

  // open_error and write_error: the file and the system's reason, where the
  // front end knows them; empty otherwise.
  std::string path{};
  std::string reason{};
};

}  // namespace m30
