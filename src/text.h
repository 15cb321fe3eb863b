// Letter-case rules shared by every name lookup: macro names, keywords, formal
// parameters, labels and the words "macro", "mend" and ".code" all compare
// equal when they differ only in the case of ASCII letters.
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

inline std::uint32_t load_le32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) {
    v = (v >> 24) | (v >> 8 & 0xff00u) | (v << 8 & 0xff0000u) | (v << 24);
  }
  return v;
}

// The n (0 .. 8) bytes at p as a little-endian number, the bytes above them
// zero: one or two overlapping loads, or three single bytes, instead of a
// loop. Nothing outside [p, p + n) is read.
inline std::uint64_t load_le_bytes(const char* p, std::size_t n) {
  if (n >= 4) {
    std::uint64_t first = load_le32(p);
    std::uint64_t last = load_le32(p + n - 4);
    return first | last << (8 * (n - 4));
  }
  if (n == 0) return 0;
  auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
  return byte(p[0]) | byte(p[n / 2]) << (8 * (n / 2)) | byte(p[n - 1]) << (8 * (n - 1));
}

// The 128-bit key of a FoldedHash.
struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-1-3 over the bytes folded by fold_case, so names hash alike exactly
// when they may compare equal: 'Loop' and 'LOOP' do, '[' and '{' do not. The
// hash is keyed: without the key, a source cannot cheaply choose names that
// collide, so a table of names written to collide still costs a probe or two
// per lookup. The value depends on the key and on nothing else.
class FoldedHash {
 public:
  explicit FoldedHash(HashKey key) : key_(key) {}

  std::uint64_t operator()(std::string_view s) const {
    std::uint64_t v0 = key_.k0 ^ 0x736f6d6570736575ull;
    std::uint64_t v1 = key_.k1 ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = key_.k0 ^ 0x6c7967656e657261ull;
    std::uint64_t v3 = key_.k1 ^ 0x7465646279746573ull;
    const char* p = s.data();
    std::size_t left = s.size();
    for (; left >= 8; p += 8, left -= 8) {
      std::uint64_t m;
      std::memcpy(&m, p, 8);
      m = fold_case_word(m);
      v3 ^= m;
      round(v0, v1, v2, v3);
      v0 ^= m;
    }
    std::uint64_t last =
        fold_case_word(load_le_bytes(p, left)) | static_cast<std::uint64_t>(s.size()) << 56;
    v3 ^= last;
    round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    round(v0, v1, v2, v3);
    round(v0, v1, v2, v3);
    round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

  static void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  HashKey key_;
};

}  // namespace m30
