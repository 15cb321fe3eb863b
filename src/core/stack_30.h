// The parameter stack: the frames of the macro calls in progress.
//
// Each frame is a record: the macro being expanded, the node to take next,
// its arguments and the line of the call. The stack keeps the budget of 49
// entries that its frames would take as single slots: one per argument, one
// for the count, and for a call made from inside an expansion one more for
// the caller's resume node. A call that would pass it is the fatal stop
// stack_full at the very entry that does not fit.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "fatal.h"
#include "tables.h"

namespace m30 {

struct CallFrame {
  MNT* macro = nullptr;    // the macro being expanded
  NodeIndex ip = kNoNode;  // the next node to take; kNoNode: the body has no more
  long call_line = 0;      // the source line of the call (of the outermost one)
  int first_argument = 0;  // where its arguments start in the argument array
  int argument_count = 0;
  int entries = 0;  // the stack entries it takes
};

class ParameterStack {
 public:
  static constexpr int kMaxEntries = 49;

  // Entries are taken one at a time as a call is built, so the stop comes at
  // the same entry whatever the frame holds: first the resume entry (nested
  // calls), then one per argument, then the count with push_frame.
  void push_resume_entry() { take_entry(); }
  void push_argument(std::string_view text) {
    take_entry();
    arguments_[static_cast<std::size_t>(argument_top_++)] = text;
  }

  // Completes the frame of a call whose arguments were pushed since
  // argument_top() was first_argument.
  void push_frame(MNT& macro, long call_line, int first_argument, bool nested) {
    take_entry();
    CallFrame& frame = frames_[static_cast<std::size_t>(depth_++)];
    frame.macro = &macro;
    frame.ip = macro.pointer_to_mdt;
    frame.call_line = call_line;
    frame.first_argument = first_argument;
    frame.argument_count = argument_top_ - first_argument;
    frame.entries = frame.argument_count + 1 + (nested ? 1 : 0);
  }

  // Removes the current frame; with no call in progress, the fatal stop
  // stack_empty.
  void pop_frame() {
    if (stack_empty()) throw FatalStop{FatalKind::stack_empty};
    const CallFrame& frame = frames_[static_cast<std::size_t>(--depth_)];
    entries_ -= frame.entries;
    argument_top_ = frame.first_argument;
  }

  bool stack_full() const { return entries_ == kMaxEntries; }
  bool stack_empty() const { return depth_ == 0; }

  int depth() const { return depth_; }  // the calls in progress
  int entries() const { return entries_; }
  int argument_top() const { return argument_top_; }
  CallFrame& top() { return frames_[static_cast<std::size_t>(depth_ - 1)]; }
  const CallFrame& frame(int i) const { return frames_[static_cast<std::size_t>(i)]; }

  // Argument d (1, 2, ...) of the frame, or null when it has none such (d is
  // 0 or above its count). A label placed by the expansion may replace it.
  std::string_view* argument(const CallFrame& frame, int d) {
    if (d < 1 || d > frame.argument_count) return nullptr;
    return &arguments_[static_cast<std::size_t>(frame.first_argument + d - 1)];
  }

  // The frame's arguments, in order (labels placed by its expansion included).
  std::span<const std::string_view> arguments(const CallFrame& frame) const {
    return {&arguments_[static_cast<std::size_t>(frame.first_argument)],
            static_cast<std::size_t>(frame.argument_count)};
  }

 private:
  void take_entry() {
    if (stack_full()) throw FatalStop{FatalKind::stack_full};
    ++entries_;
  }

  // A frame takes at least one entry, and an argument one, so neither array
  // can fill up before the entries do.
  std::array<CallFrame, kMaxEntries> frames_{};
  std::array<std::string_view, kMaxEntries> arguments_{};
  int depth_ = 0;
  int argument_top_ = 0;
  int entries_ = 0;
};

}  // namespace m30
