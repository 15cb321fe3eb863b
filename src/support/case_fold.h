// Letter-case rules shared by every name lookup: macro names, keywords, formal
// parameters, labels and the words "macro", "mend" and ".code" all compare
// equal when they differ only in the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace m30 {

// Upper-case ASCII fold; every other byte is left alone.
inline constexpr char fold_case(char c) {
  bool lower = static_cast<unsigned char>(c - 'a') < 26;
  return static_cast<char>(c - (lower ? 32 : 0));
}

// Names are mostly written in the case they were defined in, so equal bytes
// are let through before any folding.
inline bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

// fold_case on each of the eight bytes of w at once: a byte gets its 0x20 bit
// cleared when it lies in 'a' .. 'z', and only then. Each byte's low seven
// bits are compared by adding a bias whose carry lands in the byte's top bit
// and never crosses into the next byte.
inline std::uint64_t fold_case_word(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  std::uint64_t low7 = w & ~kTops;
  std::uint64_t at_least_a = low7 + (0x80 - 'a') * kOnes;
  std::uint64_t above_z = low7 + (0x80 - 'z' - 1) * kOnes;
  std::uint64_t lower = at_least_a & ~above_z & ~w & kTops;
  return w ^ (lower >> 2);
}

}  // namespace m30
