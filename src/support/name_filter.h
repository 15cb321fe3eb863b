// A filter in front of a name lookup: from a name's length and its first
// and last bytes, case folded, it tells a name that no added name can equal,
// without hashing the name or touching the table. A name added always passes
// (in any letter case); a name not added passes only when it shares a bit
// with one that was. Names are never taken out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "case_fold.h"

namespace m30 {

class NameFilter {
 public:
  void add(std::string_view name) {
    std::uint32_t b = bit(name);
    bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  // False only when no name added equals name, ignoring case.
  bool may_hold(std::string_view name) const {
    std::uint32_t b = bit(name);
    return (bits_[b >> 6] >> (b & 63) & 1) != 0;
  }

 private:
  static constexpr std::uint32_t kBits = 4096;
  static std::uint32_t bit(std::string_view name) {
    if (name.empty()) return 0;
    auto first = static_cast<unsigned char>(fold_case(name.front()));
    auto last = static_cast<unsigned char>(fold_case(name.back()));
    auto length = static_cast<std::uint32_t>(name.size() < 255 ? name.size() : 255);
    std::uint32_t h = (length * 0x9E3779B1u) ^ (first * 0x85EBCA77u) ^ (last * 0xC2B2AE3Du);
    return (h ^ h >> 15) & (kBits - 1);
  }
  std::array<std::uint64_t, kBits / 64> bits_{};
};

}  // namespace m30
