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

// Frames take the entries their slots would: 49 in all, and a frame that
// does not fit is the fatal stop.
TEST(ParameterStack, HoldsFortyNineEntries) {
  ParameterStack st;
  const std::string_view one[] = {"A"};
  EXPECT_TRUE(st.stack_empty());
  st.push_frame(a_macro(), one, kNoNode, {});  // 2 entries
  for (int i = 0; i < 15; ++i) {               // 15 nested frames of 3 entries
    st.push_frame(a_macro(), one, 1, {});
  }
  EXPECT_EQ(st.depth(), 16);
  EXPECT_EQ(st.entries(), 47);
  EXPECT_TRUE(st.fits(ParameterStack::entries_of(1, false)));
  EXPECT_FALSE(st.fits(ParameterStack::entries_of(1, true)));
  EXPECT_EQ(stop_of(
                [](ParameterStack& s) {
                  const std::string_view arg[] = {"C"};
                  s.push_frame(a_macro(), arg, 1, {});
                },
                st),
            FatalKind::stack_full);
  EXPECT_EQ(st.depth(), 16);  // nothing of the frame that did not fit
  st.push_frame(a_macro(), one, kNoNode, {});
  EXPECT_TRUE(st.stack_full());
}

TEST(ParameterStack, FramesAndTheirArguments) {
  ParameterStack st;
  const std::string_view xy[] = {"X", "Y"};
  st.push_frame(a_macro(), xy, kNoNode, {.begin = 4, .end = 8});
  const CallFrame& outer = st.top();
  EXPECT_EQ(*st.argument(outer, 2), "Y");
  EXPECT_EQ(st.argument(outer, 3), nullptr);
  EXPECT_EQ(st.argument(outer, 0), nullptr);
  EXPECT_EQ(outer.call_token.begin, 4);

  const std::string_view passed[] = {*st.argument(outer, 2)};
  st.push_frame(a_macro(), passed, 9, {});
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
