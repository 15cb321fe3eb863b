/*
 * Checks the bounds before touching a slot, so a refused push or pop throws with top and the slots
 * unchanged.
 */
#include "stack_30.h"

#include "fatal.h"

namespace m30 {

void ParameterStack::push(const StackSlot& element) {
  if (stack_full()) throw FatalStop{FatalKind::stack_full};
  stack[static_cast<std::size_t>(top)] = element;
  ++top;
}

StackSlot ParameterStack::pop() {
  if (stack_empty()) throw FatalStop{FatalKind::stack_empty};
  --top;
  return stack[static_cast<std::size_t>(top)];
}

}  // namespace m30
