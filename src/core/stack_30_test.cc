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

// Frames take the entries their slots would: 49 in all, then stackfull at
// the very entry that does not fit.
TEST(ParameterStack, HoldsFortyNineEntries) {
  ParameterStack st;
  EXPECT_TRUE(st.stack_empty());
  st.push_argument("A");
  st.push_frame(a_macro(), 1, 0, false);  // 2 entries
  for (int i = 0; i < 15; ++i) {          // 15 nested frames of 3 entries
    int first = st.argument_top();
    st.push_resume_entry();
    st.push_argument("B");
    st.push_frame(a_macro(), 1, first, true);
  }
  EXPECT_EQ(st.depth(), 16);
  st.push_resume_entry();
  st.push_argument("C");  // entry 49
  EXPECT_TRUE(st.stack_full());
  EXPECT_EQ(stop_of([](ParameterStack& s) { s.push_frame(a_macro(), 1, 0, true); }, st),
            FatalKind::stack_full);
}

TEST(ParameterStack, FramesAndTheirArguments) {
  ParameterStack st;
  st.push_argument("X");
  st.push_argument("Y");
  st.push_frame(a_macro(), 7, 0, false);
  const CallFrame& outer = st.top();
  EXPECT_EQ(*st.argument(outer, 2), "Y");
  EXPECT_EQ(st.argument(outer, 3), nullptr);
  EXPECT_EQ(st.argument(outer, 0), nullptr);

  int first = st.argument_top();
  st.push_resume_entry();
  st.push_argument(*st.argument(outer, 2));
  st.push_frame(a_macro(), 7, first, true);
  EXPECT_EQ(st.top().argument_count, 1);
  *st.argument(st.top(), 1) = "Ya";  // a label placed with a suffix
  EXPECT_EQ(*st.argument(outer, 2), "Y");

  st.pop_frame();
  st.pop_frame();
  EXPECT_TRUE(st.stack_empty());
  EXPECT_EQ(stop_of([](ParameterStack& s) { s.pop_frame(); }, st), FatalKind::stack_empty);
}

}  // namespace
}  // namespace m30
