// The parameter stack: the frames of the macro calls in progress.
//
// A frame of a call written in the source holds, from the bottom up, one
// slot per actual argument and a slot with the call's argument count; a call
// made from inside an expansion has one more slot below its arguments, the
// node at which the caller resumes. Slot 0 is never used, so the stack holds
// at most 49 entries; the expansion code also reads and rewrites slots below
// the top by index.
#pragma once

#include <array>
#include <string_view>

#include "fatal.h"
#include "tables.h"

namespace m30 {

// One stack slot: an argument text, a count or a resume node. A text slot
// views text that does not move while the frame exists: the call line's
// working copy, a label entry's name or a definition-table node's operand.
struct StackSlot {
  enum class Kind { empty, text, count, node };

  static StackSlot of_text(std::string_view text) { return {Kind::text, text, 0, nullptr}; }
  static StackSlot of_count(long count) { return {Kind::count, {}, count, nullptr}; }
  static StackSlot of_node(MDT_ENTRY node) { return {Kind::node, {}, 0, node}; }

  Kind kind = Kind::empty;
  std::string_view text;
  long count = 0;
  MDT_ENTRY node = nullptr;
};

struct ParameterStack {
  static constexpr int kSlots = 50;

  // Stores element on top; a 50th entry is the fatal stop stack_full.
  void push(const StackSlot& element) {
    if (stack_full()) throw FatalStop{FatalKind::stack_full};
    stack[static_cast<std::size_t>(top)] = element;
    ++top;
  }

  // Takes the top entry; on the empty stack, the fatal stop stack_empty.
  StackSlot pop() {
    if (stack_empty()) throw FatalStop{FatalKind::stack_empty};
    --top;
    return stack[static_cast<std::size_t>(top)];
  }

  int stack_full() const { return top == kSlots ? 1 : 0; }
  int stack_empty() const { return top == 1 ? 1 : 0; }

  std::array<StackSlot, kSlots> stack{};
  int top = 1;  // the next free slot; the entry on top is stack[top - 1]
};

}  // namespace m30
