#include "origin_place.h"

#include "stack_30.h"

namespace m30 {

namespace {

Place node_place(const Tables& t, NodeIndex i) {
  const macro_def_table& node = node_at(t, i);
  return {place_of(t, node).physical_line, first_token_of(t, node)};
}

}  // namespace

std::vector<CallPlace> calls_of(const Tables& tables, const Origin& at) {
  std::vector<CallPlace> calls;
  for (int level = at.depth - 1; level >= 0; --level) {
    const CallFrame& f = call_at(at, level);
    Place call = f.call_node != kNoNode ? node_place(tables, f.call_node)
                                        : Place{at.line.physical_line, f.call_token};
    calls.push_back({f.macro, call});
  }
  return calls;
}

OriginPlace origin_place(const Tables& tables, const Origin& at, Placement rule) {
  if (!at.replayed()) {
    Place here{at.line.physical_line, at.token};
    return {here, here, calls_of(tables, at)};
  }
  OriginPlace p{.place = {}, .body = node_place(tables, at.node), .calls = calls_of(tables, at)};
  bool at_call = rule == Placement::outermost_call && !p.calls.empty();
  p.place = at_call ? p.calls.back().place : p.body;
  return p;
}

}  // namespace m30
