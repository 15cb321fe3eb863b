// Where an event of the pass comes from, as a small value: the line of the
// source, the token concerned and, for a line replayed from a macro body, the
// body node and the calls in progress. Every event of a PassOutput carries
// one, so a front end (the listing, a language server, a stepper) is handed
// what it shows and never works it out again.
#pragma once

#include <cstdint>

namespace m30 {

class ParameterStack;

// A node's place in the definition table. Node 0 is the table's head, never
// a body line, so kNoNode also stands for "no node".
using NodeIndex = std::uint32_t;
inline constexpr NodeIndex kNoNode = 0;

// A line as the pass counts it, and where it lies in the file. The pass
// counts each read of at most 79 characters as a line, so a longer line of
// the file is several lines to it, the later ones starting further on in the
// same line of the file.
struct SourceLine {
  long line_no = 0;        // as the pass counts lines (the dialogue's numbers)
  long physical_line = 0;  // the line of the file (1, 2, ...)
  // Where the read starts in that line, in characters read: 0, or 79, 158,
  // ... for the later reads of a longer line. Carriage returns are dropped
  // by the read and count for nothing here.
  long first_column = 0;
};

// A token's place in its line of the file, in characters read from the
// line's start: [begin, end), 0-based. begin == end when the event names no
// token.
struct Columns {
  long begin = 0;
  long end = 0;
};

struct Origin {
  // The source line being handled. For a line replayed from a body it is
  // the line of the outermost call, whose expansion the pass is in.
  SourceLine line{};
  // The token the event is about, on `line`, for a line of the source. For a
  // replayed line it is the node's first token, on the node's own line:
  // first_token_of(tables, node) and place_of(tables, node) (tables.h) give
  // them when they are wanted, so the replay does not work them out for
  // every line.
  Columns token{};
  // The body line replayed, or kNoNode for a line of the source.
  NodeIndex node = kNoNode;
  // The calls in progress that the line belongs to: frames 0 (the
  // outermost, called from `line`) to depth - 1 (the innermost, whose body
  // holds node) of the parameter stack, which stays as it is for the length
  // of the event (call_at, stack_30.h). depth is 0 for a line of the source.
  int depth = 0;
  const ParameterStack* stack = nullptr;

  bool replayed() const { return node != kNoNode; }
};

}  // namespace m30
