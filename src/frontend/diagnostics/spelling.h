// "Did you mean": the name closest to a misspelt one, found only when a
// message is about to be shown, never on the way of a line.
#pragma once

#include <cstddef>
#include <string_view>

namespace m30 {

// The edit distance between a and b with letter case ignored: insertions,
// deletions, substitutions and swaps of two neighbours each count 1. Names
// longer than kLongest characters are compared by their first kLongest only.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The most edits a candidate may be from the goal to be offered for it: about
// a third of the longer name, and none for names of one character.
std::size_t edit_cutoff(std::size_t goal_size, std::size_t candidate_size);

// The candidates one after the other; best() is the closest within the
// cutoff (the first of equals), or empty.
class ClosestName {
 public:
  explicit ClosestName(std::string_view goal) : goal_(goal) {}
  void consider(std::string_view candidate);
  std::string_view best() const { return best_; }

 private:
  std::string_view goal_;
  std::string_view best_{};
  std::size_t best_distance_ = 0;
};

inline constexpr std::size_t kLongest = 64;

}  // namespace m30
