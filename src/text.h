// Letter-case rules shared by every name lookup: macro names, keywords, formal
// parameters, labels and the words "macro", "mend" and ".code" all compare
// equal when they differ only in the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace m30 {

// Upper-case ASCII fold; every other byte is left alone.
inline char fold_case(char c) {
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

// FNV-1a over the bytes with their 0x20 bit cleared, so that 'Loop' and
// 'LOOP' land in one bucket (a few other bytes share buckets too, which only
// costs a comparison).
struct FoldedHash {
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s) {
      h ^= static_cast<unsigned char>(c) & 0xDFu;
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

}  // namespace m30
