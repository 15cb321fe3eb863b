// A name of up to 15 bytes as a 16-byte key: its bytes case folded as every
// name comparison folds them, zero-padded, and its length in the last byte.
// Two names compare equal ignoring case exactly when their keys are equal,
// so a lookup by key compares two words and never touches the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "case_fold.h"
#include "folded_hash.h"

namespace m30 {

struct ShortKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const ShortKey&) const = default;

  static constexpr std::size_t kMaxName = 15;

  // The key of name, or false for a name of more than 15 bytes. Reads no
  // byte outside the name.
  static bool of(std::string_view name, ShortKey* key) {
    std::size_t n = name.size();
    if (n > kMaxName) return false;
    std::size_t first = n < 8 ? n : 8;
    key->low = fold_case_word(load_le_bytes(name.data(), first));
    key->high = fold_case_word(load_le_bytes(name.data() + first, n - first)) |
                static_cast<std::uint64_t>(n) << 56;
    return true;
  }

  // A few bits of the key, mixed, for a table of 2^bits slots (bits 1 to 32).
  std::uint32_t slot(unsigned bits) const {
    std::uint64_t h = (low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h >> (64 - bits));
  }
};

}  // namespace m30
