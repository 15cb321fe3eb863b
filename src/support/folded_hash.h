// The keyed hash of names that the hash indexes use, over the bytes case
// folded as every name comparison folds them: for a name of up to 15 bytes
// (nearly every name) a multilinear hash with multipliers drawn from the key,
// for a longer one SipHash-1-3.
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

// A hash of the bytes folded by fold_case, so names hash alike exactly when
// they may compare equal: 'Loop' and 'LOOP' do, '[' and '{' do not. The hash
// is keyed: a source is written before the run draws its key, so it cannot
// choose names that collide, and a table of names written to collide still
// costs a probe or two per lookup. The value depends on the key and on
// nothing else.
//
// A name of up to 15 bytes is two words x0, x1 (the bytes, zero-padded, the
// length in the top byte of x1) and hashes to the top half of a0 x0 + a1 x1
// + b mod 2^128, where a0, a1, b are 128-bit numbers drawn from the key
// (SipHash of counters): a strongly universal family, under which any two
// different names take the same value with probability 2^-64 over the key.
// A fixed mix (xorshift, multiply, xorshift) follows, since the top half is
// nearly linear in the name: without it, every 3-byte name in a table gave
// runs of slots three times as long as under SipHash. A name of 16 bytes or
// more takes SipHash-1-3 under the key itself. The short path costs some 70
// instructions where SipHash-1-3 takes 100: 3 to 5 % less wall time at 10^6
// lines on one thread (README, benchmark section).
class FoldedHash {
 public:
  explicit FoldedHash(HashKey key) : key_(key) {
    for (std::size_t i = 0; i < 6; ++i) {
      char counter[8] = {static_cast<char>(i)};
      multipliers_[i] = sip(std::string_view(counter, sizeof counter));
    }
  }

  std::uint64_t operator()(std::string_view s) const {
    return s.size() < kShortName ? short_hash(s) : sip(s);
  }

 private:
  static constexpr std::size_t kShortName = 16;

  std::uint64_t short_hash(std::string_view s) const {
    __extension__ typedef unsigned __int128 U128;
    std::size_t n = s.size();
    std::size_t first = n < 8 ? n : 8;
    std::uint64_t x0 = fold_case_word(load_le_bytes(s.data(), first));
    std::uint64_t x1 = fold_case_word(load_le_bytes(s.data() + first, n - first)) |
                       static_cast<std::uint64_t>(n) << 56;
    const std::uint64_t* m = multipliers_;
    // (a0 x0 + a1 x1 + b) mod 2^128, a = (high, low): the products' low
    // halves in full, their high halves mod 2^64 into the top.
    U128 low = static_cast<U128>(m[0]) * x0 + static_cast<U128>(m[2]) * x1 +
               (static_cast<U128>(m[5]) << 64 | m[4]);
    std::uint64_t h = static_cast<std::uint64_t>(low >> 64) + m[1] * x0 + m[3] * x1;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }

  std::uint64_t sip(std::string_view s) const {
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
  // a0 low, a0 high, a1 low, a1 high, b low, b high.
  std::uint64_t multipliers_[6];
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
