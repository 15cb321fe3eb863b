// The parameter stack: the frames of the macro calls in progress.
//
// Each frame is a record: the macro being expanded, the node to take next,
// its arguments and where it was called from. The stack keeps the budget of
// kMaxEntries entries that its frames would take as single slots: one per
// argument, one for the count, and for a call made from inside an expansion
// one more for the caller's resume node. A call that would pass it is the
// fatal stop stack_full; the caller tells whether it fits first (fits), so
// the stop can name the macro being called.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "fatal.h"
#include "origin.h"
#include "tables.h"

namespace m30 {

struct CallFrame {
  MNT* macro = nullptr;    // the macro being expanded
  NodeIndex ip = kNoNode;  // the next node to take; kNoNode: the body has no more
  // Where it was called from: the body node of the frame below that called
  // it, or kNoNode for a call in the source (the line being handled, whose
  // first token is the call, at call_token; a call node's is its first
  // token, first_token_of in tables.h).
  NodeIndex call_node = kNoNode;
  Columns call_token{};
  int first_argument = 0;  // where its arguments start in the argument array
  int argument_count = 0;
  int entries = 0;  // the stack entries it takes
};

class ParameterStack {
 public:
  static constexpr int kMaxEntries = 49;

  // The entries the frame of a call with that many arguments takes.
  static constexpr int entries_of(int arguments, bool nested) {
    return arguments + 1 + (nested ? 1 : 0);
  }

  // True when entries more fit in the budget.
  bool fits(int entries) const { return entries <= kMaxEntries - entries_; }

  // Where the arguments of a call being set up go, in order: as many slots
  // as entries are left, so an argument past its end is one that does not
  // fit. They stay the call's once push_frame takes them.
  std::span<std::string_view> argument_room() {
    return {arguments_.data() + argument_top_, static_cast<std::size_t>(kMaxEntries - entries_)};
  }

  // Pushes the frame of a call whose first argument_count arguments were put
  // in argument_room(); the frame must fit: one that does not is the fatal
  // stop stack_full.
  CallFrame& push_frame(MNT& macro, int argument_count, NodeIndex call_node, Columns call_token) {
    int entries = entries_of(argument_count, call_node != kNoNode);
    if (!fits(entries)) throw FatalStop{FatalKind::stack_full};
    CallFrame& frame = frames_[static_cast<std::size_t>(depth_++)];
    frame = {.macro = &macro,
             .ip = macro.pointer_to_mdt,
             .call_node = call_node,
             .call_token = call_token,
             .first_argument = argument_top_,
             .argument_count = argument_count,
             .entries = entries};
    argument_top_ += argument_count;
    entries_ += entries;
    return frame;
  }

  // Removes the current frame; with no call in progress, the fatal stop
  // stack_empty.
  void pop_frame() {
    if (stack_empty()) throw FatalStop{FatalKind::stack_empty};
    const CallFrame& frame = frames_[static_cast<std::size_t>(--depth_)];
    entries_ -= frame.entries;
    argument_top_ = frame.first_argument;
  }

  bool stack_empty() const { return depth_ == 0; }

  int depth() const { return depth_; }  // the calls in progress
  int entries() const { return entries_; }
  CallFrame& top() { return frames_[static_cast<std::size_t>(depth_ - 1)]; }
  const CallFrame& top() const { return frames_[static_cast<std::size_t>(depth_ - 1)]; }
  // Frame i: 0 the outermost call, depth() - 1 the innermost.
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
  // A frame takes at least one entry, and an argument one, so neither array
  // can fill up before the entries do.
  std::array<CallFrame, kMaxEntries> frames_{};
  std::array<std::string_view, kMaxEntries> arguments_{};
  int depth_ = 0;
  int argument_top_ = 0;
  int entries_ = 0;
};

// The call at level (0: the outermost, at.depth - 1: the innermost, whose
// body holds at.node) of the calls the origin's line belongs to.
inline const CallFrame& call_at(const Origin& at, int level) {
  return at.stack->frame(level);
}

}  // namespace m30
