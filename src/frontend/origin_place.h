// Where a message about an event goes, and the chain of calls it was raised
// in: one answer for every front end, from the event's origin (origin.h).
//
// A line replayed from a body has two places: the body line the node was
// recorded from, and the source line whose call is being expanded. Which one
// a message names is the front end's choice, named here (Placement): the
// command line and the listing name the body line, as a compiler names the
// line of an inline function, with a note for each call; the language server
// and the page name the outermost call, since their editors mark the source
// as written and the body line is marked in the chain.
#pragma once

#include <vector>

#include "message.h"
#include "origin.h"
#include "tables.h"

namespace m30 {

enum class Placement {
  body_line,       // a replayed line at its body line and first token
  outermost_call,  // a replayed line at the token of the outermost call
};

// One call in progress: the macro called and where the call was written (a
// caller's body line and its first token, or the token of the call in the
// source).
struct CallPlace {
  const MNT* macro;
  Place place;
};

struct OriginPlace {
  Place place;  // where the message goes
  // For a replayed line, the body line and its first token; else the same
  // as place.
  Place body;
  // The calls in progress, innermost first, outermost last.
  std::vector<CallPlace> calls;
};

// The place of an event raised on the origin, by the rule asked for. A body
// line told of outside any call (at the end of the source) is at its body
// line by either rule, with no calls. The origin's stack must still hold the
// calls (during the event).
OriginPlace origin_place(const Tables& tables, const Origin& at, Placement rule);

// The calls in progress of an origin, innermost first: frames at.depth - 1
// down to 0 of at.stack (also for a stop, whose origin is the source line
// and the stack as the stop left it).
std::vector<CallPlace> calls_of(const Tables& tables, const Origin& at);

}  // namespace m30
