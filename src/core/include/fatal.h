// Fatal stops. The core never ends the program itself: it throws a FatalStop,
// and the front end prints the stop's message, waits for a key where the stop
// calls for one, and returns status 2.
#pragma once

#include <cstdint>
#include <string>

#include "origin.h"

namespace m30 {

struct MNT;

enum class FatalKind {
  open_error,           // a file cannot be opened, or the source cannot be read
  memory,               // no memory left (a definition-table node, the output text, ...)
  stack_full,           // a call frame would pass the parameter stack's 49 entries
  stack_empty,          // a "mend" with no call in progress (a stray "mend")
  write_error,          // the output could not be written
  expansion_too_large,  // runaway expansion passed one of the bounds
};

// The numbers of the stops the source causes, which the command-line mode
// prints and explains as it does the diagnostics' (ORDER: they follow
// kLastDiagnostic, error_30.h); 0 for the stops of files and memory.
constexpr int kFirstFatalNumber = 17;
constexpr int kLastFatalNumber = 19;
inline int number_of(FatalKind kind) {
  switch (kind) {
    case FatalKind::stack_full:
      return kFirstFatalNumber;
    case FatalKind::stack_empty:
      return kFirstFatalNumber + 1;
    case FatalKind::expansion_too_large:
      return kFirstFatalNumber + 2;
    case FatalKind::open_error:
    case FatalKind::memory:
    case FatalKind::write_error:
      break;
  }
  return 0;
}

// The bounds on runaway expansion (expansion_too_large).
enum class Bound {
  none,
  output_bytes,  // the output text with all that an expansion makes beside it
  nodes_taken,   // lines taken from the definition table
};

struct FatalStop {
  FatalKind kind;

  // Where the pass stood (stack_full, stack_empty, expansion_too_large): the
  // line being handled, as an event's origin, its token the line's first
  // (for a line replayed from a body, the node: the call that would not fit,
  // or the line being replayed when a bound was passed). at.stack is the
  // pass's stack as it stood, whose frames stay readable for as long as the
  // pass's state lives (the drivers keep it past the stop). macro: the macro
  // being called (stack_full; callee is its entry), or the one called from
  // the source whose expansion passed the bound (expansion_too_large); empty
  // when none.
  Origin at{};
  std::string macro{};
  const MNT* callee = nullptr;

  // expansion_too_large: the bound passed and its value.
  Bound bound = Bound::none;
  std::uint64_t limit = 0;

  // open_error and write_error: the file and the system's reason, where the
  // front end knows them; empty otherwise.
  std::string path{};
  std::string reason{};
};

}  // namespace m30
