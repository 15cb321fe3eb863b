/*
 * Fills the parameter stack to its limit and drains it, checking last-in, first-out order and the
 * fatal stop at both ends.
 */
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
  // Neither caller expects this kind, so its comparison fails too.
  return FatalKind::memory;
}

TEST(ParameterStack, HoldsFortyNineEntries) {
  ParameterStack st;
  EXPECT_EQ(st.stack_empty(), 1);
  for (int i = 1; i <= 49; ++i) st.push(StackSlot::of_count(i));
  EXPECT_EQ(st.stack_full(), 1);
  EXPECT_EQ(stop_of([](ParameterStack& s) { s.push(StackSlot::of_count(50)); }, st),
            FatalKind::stack_full);
  // The refused push must not move top, or the pops would not start at 49.
  EXPECT_EQ(st.top, 50);
  for (int i = 49; i >= 1; --i) EXPECT_EQ(st.pop().count, i);
  EXPECT_EQ(stop_of([](ParameterStack& s) { s.pop(); }, st), FatalKind::stack_empty);
}

}  // namespace
}  // namespace m30
