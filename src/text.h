// Letter-case rules shared by every name lookup: macro names, keywords, formal
// parameters, labels and the words "macro", "mend" and ".code" all compare
// equal when they differ only in the case of ASCII letters.
//
// Names are short, so the comparison and the hash work on words of 8 bytes:
// a name is read as whole words plus one word holding its last bytes, padded
// with zeros, and every lower-case ASCII letter of a word is folded to upper
// case at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace m30 {

// Upper-case ASCII fold; every other byte is left alone.
inline char fold_case(char c) {
  bool lower = static_cast<unsigned char>(c - 'a') < 26;
  return static_cast<char>(c - (lower ? 32 : 0));
}

// fold_case on each of the 8 bytes of a word. A byte gets its 0x80 bit in
// at_least_a when its low seven bits are 'a' or more, in above_z when they
// are past 'z'; bytes of 0x80 and up are left out, as they are no letters.
inline std::uint64_t fold_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x80 * kOnes;
  std::uint64_t low = word & ~kHigh;
  std::uint64_t at_least_a = low + (0x80 - 'a') * kOnes;
  std::uint64_t above_z = low + (0x80 - 'z' - 1) * kOnes;
  std::uint64_t lower = at_least_a & ~above_z & ~word & kHigh;
  return word - (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// The n bytes at p (n at most 8) as one word, zero past them. Only those n
// bytes are read: two loads that may overlap cover lengths between the load
// sizes.
inline std::uint64_t load_word(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word = 0;
    if (n >= 8) {
      std::memcpy(&word, p, 8);
    } else if (n >= 4) {
      std::uint32_t head = 0, tail = 0;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      word = head | (std::uint64_t{tail} << (8 * (n - 4)));
    } else if (n > 0) {
      auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
      word = byte(0) | (byte(n / 2) << (8 * (n / 2))) | (byte(n - 1) << (8 * (n - 1)));
    }
    return word;
  } else {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n && i < 8; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return word;
  }
}

inline bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  for (; a.size() - at > 8; at += 8) {
    if (fold_word(load_word(a.data() + at, 8)) != fold_word(load_word(b.data() + at, 8))) {
      return false;
    }
  }
  std::size_t rest = a.size() - at;
  return fold_word(load_word(a.data() + at, rest)) == fold_word(load_word(b.data() + at, rest));
}

// A hash of the case-folded name, word by word, so that names equal under
// equals_ignore_case hash alike.
struct FoldedHash {
  std::size_t operator()(std::string_view s) const {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * kMultiplier;
    std::size_t at = 0;
    for (; s.size() - at > 8; at += 8) {
      h = (h ^ fold_word(load_word(s.data() + at, 8))) * kMultiplier;
      h ^= h >> 29;
    }
    h = (h ^ fold_word(load_word(s.data() + at, s.size() - at))) * kMultiplier;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
  }
};

}  // namespace m30
