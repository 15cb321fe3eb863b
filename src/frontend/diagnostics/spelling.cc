#include "diagnostics/spelling.h"

#include <algorithm>
#include <array>

#include "case_fold.h"

namespace m30 {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  a = a.substr(0, kLongest);
  b = b.substr(0, kLongest);
  // Three rows of the table: two back for a swap, the last and this one.
  std::array<std::size_t, kLongest + 1> before{}, last{}, row{};
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      bool same = fold_case(a[i - 1]) == fold_case(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && fold_case(a[i - 1]) == fold_case(b[j - 2]) &&
          fold_case(a[i - 2]) == fold_case(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before = last;
    last = row;
  }
  return last[b.size()];
}

std::size_t edit_cutoff(std::size_t goal_size, std::size_t candidate_size) {
  std::size_t longer = std::max(goal_size, candidate_size);
  std::size_t shorter = std::min(goal_size, candidate_size);
  if (longer <= 1) return 0;
  if (longer - shorter <= 1) return std::max<std::size_t>(longer / 3, 1);
  return (longer + 2) / 3;
}

void ClosestName::consider(std::string_view candidate) {
  if (candidate.empty()) return;
  std::size_t cutoff = edit_cutoff(goal_.size(), candidate.size());
  std::size_t apart = goal_.size() > candidate.size() ? goal_.size() - candidate.size()
                                                      : candidate.size() - goal_.size();
  if (apart > cutoff) return;  // too far apart in length alone
  std::size_t distance = edit_distance(goal_, candidate);
  if (distance == 0 || distance > cutoff) return;
  if (best_.empty() || distance < best_distance_) {
    best_ = candidate;
    best_distance_ = distance;
  }
}

}  // namespace m30
