#include "origin_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro_30.h"
#include "memory_output.h"
#include "memory_source.h"

namespace m30 {
namespace {

// Each diagnostic's place by both rules and its calls, as "LINE:BEGIN-END",
// taken during the event, while the stack holds the calls.
struct Placed : MemoryOutput {
  void diagnostic(const Diagnostic& d) override {
    auto text = [](const Place& p) {
      return std::to_string(p.line) + ":" + std::to_string(p.token.begin) + "-" +
             std::to_string(p.token.end);
    };
    OriginPlace body = origin_place(*tables(), d.at, Placement::body_line);
    OriginPlace call = origin_place(*tables(), d.at, Placement::outermost_call);
    std::string seen = text(body.place) + " " + text(call.place) + " body " + text(call.body);
    for (const CallPlace& c : call.calls) {
      seen += " < " + std::string(macro_name(*tables(), *c.macro)) + "@" + text(c.place);
    }
    places.push_back(seen);
  }
  std::vector<std::string> places;
};

const std::string kTwoDeep =
    "macro INNER L\n  L:\nmend INNER\nmacro OUTER\n INNER X\nmend OUTER\n.code\n";

std::string repeated(const std::string& line, int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += line;
  return lines;
}

TEST(OriginPlace, ABodyLineOrTheOutermostCallWithTheCallsInnermostFirst) {
  struct Case {
    const char* what;
    std::string source;
    std::string placed;
  };
  const Case cases[] = {
      {"a source line: one place", ".code\nL1: LOAD X\n", "2:4-8 2:4-8 body 2:4-8"},
      // The label of INNER's body (line 2), called from OUTER's body (line
      // 5), has no suffix left at the 28th call of OUTER, on line 35.
      {"a body line two calls deep", kTwoDeep + repeated("   OUTER\n", 28),
       "2:2-4 35:3-8 body 2:2-4 < INNER@5:1-6 < OUTER@35:3-8"},
  };
  for (const Case& c : cases) {
    Placed out;
    MacroState state(out);
    MemorySource input(c.source);
    macro_process(state, input);
    ASSERT_EQ(out.places.size(), 1u) << c.what;
    EXPECT_EQ(out.places[0], c.placed) << c.what;
  }
}

}  // namespace
}  // namespace m30
