// The keyed hash of names that the hash indexes use: SipHash-1-3 over the
// bytes case folded as every name comparison folds them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <string_view>

#include "case_fold.h"

namespace m30 {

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

// The hash key of every index of this run, drawn once per process: from
// std::random_device where it works, mixed with the address the program was
// loaded at, which address-space randomization varies from run to run. The
// key only decides where names land in the array; what a lookup finds never
// depends on it.
inline HashKey process_hash_key() {
  static const HashKey key = [] {
    HashKey drawn{0x243f6a8885a308d3ull, 0x13198a2e03707344ull};
    try {
      std::random_device device;
      for (int i = 0; i < 2; ++i) {
        drawn.k0 = (drawn.k0 << 32 | drawn.k0 >> 32) ^ device();
        drawn.k1 = (drawn.k1 << 32 | drawn.k1 >> 32) ^ device();
      }
    } catch (const std::exception&) {
      // No random device: the load address alone still varies.
    }
    static const char anchor = 0;
    drawn.k0 ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&anchor));
    return drawn;
  }();
  return key;
}

}  // namespace m30
