#include "stack_30.h"

#include <gtest/gtest.h>

namespace m30 {
namespace {

FatalKind stop_of(void (*action)(ParameterStack&), ParameterStack& st) {
  try {
    action(st);
  } catch (const FatalStop& stop) {
    return stop.kind;
  }
  ADD_FAILURE() << "no fatal stop";
  return FatalKind::memory;
}

MNT& a_macro() {
  static MNT macro;
  return macro;
}

// Pushes a frame with the arguments given.
CallFrame& push(ParameterStack& st, std::initializer_list<std::string_view> arguments,
                NodeIndex call_node = kNoNode, Columns call_token = {}) {
  std::span<std::string_view> room = st.argument_room();
  std::size_t n = 0;
  for (std::string_view argument : arguments) room[n++] = argument;
  return st.push_frame(a_macro(), static_cast<int>(n), call_node, call_token);
}

// Frames take the entries their slots would: 49 in all, and a frame that
// does not fit is the fatal stop; the room for arguments is what is left.
TEST(ParameterStack, HoldsFortyNineEntries) {
  ParameterStack st;
  EXPECT_TRUE(st.stack_empty());
  EXPECT_EQ(st.argument_room().size(), 49u);
  push(st, {"A"});                // 2 entries
  for (int i = 0; i < 15; ++i) {  // 15 nested frames of 3 entries
    push(st, {"B"}, 1);
  }
  EXPECT_EQ(st.depth(), 16);
  EXPECT_EQ(st.entries(), 47);
  EXPECT_EQ(st.argument_room().size(), 2u);
  EXPECT_TRUE(st.fits(ParameterStack::entries_of(1, false)));
  EXPECT_FALSE(st.fits(ParameterStack::entries_of(1, true)));
  EXPECT_EQ(stop_of([](ParameterStack& s) { push(s, {"C"}, 1); }, st), FatalKind::stack_full);
  EXPECT_EQ(st.depth(), 16);  // nothing of the frame that did not fit
  push(st, {"D"});
  EXPECT_EQ(st.entries(), ParameterStack::kMaxEntries);
}

TEST(ParameterStack, FramesAndTheirArguments) {
  ParameterStack st;
  const CallFrame& outer = push(st, {"X", "Y"}, kNoNode, {.begin = 4, .end = 8});
  EXPECT_EQ(*st.argument(outer, 2), "Y");
  EXPECT_EQ(st.argument(outer, 3), nullptr);
  EXPECT_EQ(st.argument(outer, 0), nullptr);
  EXPECT_EQ(outer.call_token.begin, 4);

  push(st, {*st.argument(outer, 2)}, 9);
  EXPECT_EQ(st.top().argument_count, 1);
  EXPECT_EQ(st.top().call_node, 9u);
  *st.argument(st.top(), 1) = "Ya";  // a label placed with a suffix
  EXPECT_EQ(*st.argument(outer, 2), "Y");
  EXPECT_EQ(st.frame(0).argument_count, 2);

  st.pop_frame();
  st.pop_frame();
  EXPECT_TRUE(st.stack_empty());
  EXPECT_EQ(stop_of([](ParameterStack& s) { s.pop_frame(); }, st), FatalKind::stack_empty);
}

}  // namespace
}  // namespace m30
