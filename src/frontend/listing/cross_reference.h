// The listing's cross-reference: for each macro the lines that call it, and
// for each name used as an operand the lines that use it, gathered as the
// pass goes and sorted at the end. Lines are lines of the file; a line of an
// expansion counts as the line of its call in the source.
//
// A call or a use costs 8 bytes until the end, a name used as an operand its
// characters and 12 bytes more. What is gathered is bounded: past
// kMostEntries calls or uses, no more are taken, and complete() says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "first_index.h"

namespace m30 {

class CrossReference {
 public:
  static constexpr std::size_t kMostEntries = std::size_t{1} << 20;

  // Macro number macro is called at line.
  void call(std::uint32_t macro, long line);
  // The operand is used at line (names compare ignoring case).
  void use(std::string_view operand, long line);

  // The lines, in order and each once; valid until the next call, use or
  // lines_*.
  const std::vector<long>& lines_calling(std::uint32_t macro);
  const std::vector<long>& lines_using(std::string_view name);

  // False when calls or uses were left out at the bound.
  bool complete() const { return complete_; }

 private:
  struct Entry {
    std::uint32_t key;
    std::uint32_t line;
  };
  static std::uint32_t line_of(long line);
  void add(std::vector<Entry>& entries, bool& sorted, std::uint32_t key, long line);
  const std::vector<long>& lines_of(std::vector<Entry>& entries, bool& sorted, std::uint32_t key);

  std::vector<Entry> calls_;
  std::vector<Entry> uses_;
  bool calls_sorted_ = true;
  bool uses_sorted_ = true;
  bool complete_ = true;

  // The names used as operands, numbered in the order first met.
  std::string names_;
  std::vector<std::uint32_t> name_starts_;
  FirstIndex name_first_;

  // The keys used on the line met last, so that a name used many times on
  // one line (in an expansion) is taken once.
  std::uint32_t recent_line_ = 0;
  std::vector<std::uint32_t> recent_;

  std::vector<long> found_;
};

}  // namespace m30
