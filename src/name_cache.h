// A small memory of recent lookups of short names in a name index, so that a
// name met again (a macro called on line after line) costs a few compares
// instead of a keyed hash and a probe. It is direct-mapped: each name has one
// slot, and a name that lands on a slot another holds takes it over. Names
// chosen to share slots thus cost a miss each and nothing more, whatever the
// slot a name gets; what a lookup finds never depends on it.
//
// The owner calls forget_all() whenever the index could answer a name
// otherwise than before (an entry added).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text.h"

namespace m30 {

class NameCache {
 public:
  static constexpr std::size_t kMaxName = 16;  // longer names are not kept

  // A name as the cache compares it: its bytes case folded (fold_case), its
  // length and its slot.
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint32_t size = 0;
    std::uint32_t slot = 0;
    bool kept = false;  // the name is short enough to be kept
  };

  static Key key(std::string_view name) {
    Key k;
    std::size_t n = name.size();
    if (n > kMaxName) return k;
    k.low = load_le_bytes(name.data(), n < 8 ? n : 8);
    k.high = n > 8 ? load_le_bytes(name.data() + 8, n - 8) : 0;
    k.low = fold_case_word(k.low);
    k.high = fold_case_word(k.high);
    k.size = static_cast<std::uint32_t>(n);
    std::uint64_t mix = (k.low * 0x9E3779B97F4A7C15ull) ^ (k.high * 0xC2B2AE3D27D4EB4Full) ^ k.size;
    k.slot = static_cast<std::uint32_t>((mix >> 32) % kSlots);
    k.kept = true;
    return k;
  }

  // The answer remembered for the key into *entry: true, or false when there
  // is none.
  bool find(const Key& key, long* entry) const {
    if (!key.kept) return false;
    const Slot& s = slots_[key.slot];
    if (s.generation != generation_ || s.low != key.low || s.high != key.high ||
        s.size != key.size) {
      return false;
    }
    *entry = s.entry;
    return true;
  }

  // Remembers the index's answer for the key (kept only for a short name).
  void remember(const Key& key, long entry) {
    if (!key.kept) return;
    slots_[key.slot] = {key.low, key.high, generation_, key.size, entry};
  }

  // Drops every answer remembered.
  void forget_all() { ++generation_; }

 private:
  static constexpr std::size_t kSlots = 256;

  struct Slot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t generation = 0;  // valid while it is the cache's
    std::uint32_t size = 0;
    long entry = 0;
  };

  std::array<Slot, kSlots> slots_{};
  std::uint64_t generation_ = 1;
};

}  // namespace m30
