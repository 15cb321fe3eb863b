// The runaway bound on what a run writes and holds (Limits::max_output_bytes
// in macro_30.h), as one count that the pass and its front end share. The
// pass counts the output text as it is written (each line with the line end
// the front end writes), and the tables at what they take in memory
// (bytes_held in tables.h); a front end adds what it writes or holds beside
// them, such as the message of each diagnostic it prints. Whoever passes the
// bound stops the run with the fatal stop expansion_too_large, so that no
// source makes a run write or hold more than the bound and a small constant,
// whatever the front end.
#pragma once

#include <cstdint>

#include "fatal.h"

namespace m30 {

class OutputBudget {
 public:
  // limit: the bound, in bytes. line_end_bytes: what a line end of the
  // output text takes as written (1 for "\n", 2 for a CRLF text file).
  explicit OutputBudget(std::uint64_t limit, std::uint64_t line_end_bytes = 1)
      : limit_(limit), extra_line_end_(line_end_bytes > 0 ? line_end_bytes - 1 : 0) {}

  // Counts bytes written or held; past the bound, the fatal stop.
  void count(std::uint64_t bytes) {
    counted_ += bytes;
    if (counted_ > limit_) {
      throw FatalStop{
          .kind = FatalKind::expansion_too_large, .bound = Bound::output_bytes, .limit = limit_};
    }
  }

  // Counts a line of the output text of size bytes, its "\n" included, as
  // it is written.
  void count_line(std::uint64_t size) { count(size + extra_line_end_); }

  std::uint64_t counted() const { return counted_; }
  std::uint64_t limit() const { return limit_; }

 private:
  std::uint64_t limit_;
  std::uint64_t extra_line_end_;
  std::uint64_t counted_ = 0;
};

}  // namespace m30
