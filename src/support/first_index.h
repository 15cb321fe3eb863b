// A case-folded hash index from a name to the first table entry that holds
// it. The names stay in their table; the index keeps only a 32-bit hash and
// the entry number per name, in one flat open-addressed array, so a lookup
// costs a probe or two and no allocation, and a large label table stays
// small and cache-friendly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "block_heap.h"
#include "case_fold.h"
#include "folded_hash.h"

namespace m30 {

class FirstIndex {
 public:
  // An index hashed with this run's key; a test passes a fixed key to get
  // the same array layout on every run.
  FirstIndex() : hash_(process_hash_key()) {}
  explicit FirstIndex(HashKey key) : hash_(key) {}

  // A name with its hash under this index's key, so that a lookup and the
  // add that follows a miss hash the name once. The view is the caller's.
  struct Key {
    std::string_view name;
    std::uint32_t hash;
  };
  Key key(std::string_view name) const { return {name, folded_hash(name)}; }

  // The entry recorded for name, or -1. name_of(i) gives the name of entry i.
  template <class NameOf>
  long find(std::string_view name, NameOf name_of) const {
    return find(key(name), name_of);
  }
  template <class NameOf>
  long find(Key key, NameOf name_of) const {
    if (slots_.empty()) return -1;
    const Slot& slot = slots_[probe(key.name, key.hash, name_of)];
    return static_cast<long>(slot.entry_plus_1) - 1;
  }

  // Records entry for name unless name already has an entry: the first stays.
  template <class NameOf>
  void add(std::string_view name, long entry, NameOf name_of) {
    add(key(name), entry, name_of);
  }
  // The same for a key from key() of this index.
  template <class NameOf>
  void add(Key key, long entry, NameOf name_of) {
    if (entry < 0 || static_cast<std::int64_t>(entry) >= kMaxEntries) throw std::bad_alloc();
    if (2 * (used_ + 1) > slots_.size()) grow();
    std::string_view name = key.name;
    std::uint32_t hash = key.hash;
    Slot& slot = slots_[probe(name, hash, name_of)];
    if (slot.entry_plus_1 != 0) return;
    slot = {hash, static_cast<std::uint32_t>(entry + 1)};
    ++used_;
  }

  // Brings the first slot that name's probe visits into the cache, ahead of
  // an add.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_], 1);
  }

  // Calls f with the hash of every name recorded.
  template <class F>
  void for_each_hash(F f) const {
    for (const Slot& slot : slots_) {
      if (slot.entry_plus_1 != 0) f(slot.hash);
    }
  }

  void clear() {
    slots_.clear();
    mask_ = 0;
    used_ = 0;
  }

  // The names recorded.
  std::size_t size() const { return used_; }

  // The most memory the index takes for each name recorded: it keeps at
  // most one name in two slots, and while it doubles the old array stands
  // beside the new one, which makes six slots a name at that moment.
  static constexpr std::size_t kPeakBytesPerName = 6 * 2 * sizeof(std::uint32_t);

  // The most slots one lookup can visit now: the longest run of taken slots
  // plus the free slot that ends it (0 while the index is empty). A hit
  // visits no more than that, a miss as many at worst.
  std::size_t longest_probe() const {
    if (slots_.empty()) return 0;
    // Start just after a free slot, so no run is cut by the wrap-around
    // (the array is never more than half full).
    std::size_t start = 0;
    while (slots_[start].entry_plus_1 != 0) ++start;
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = 1; i <= slots_.size(); ++i) {
      if (slots_[(start + i) & mask_].entry_plus_1 != 0) {
        ++run;
      } else {
        if (run + 1 > longest) longest = run + 1;
        run = 0;
      }
    }
    return longest;
  }

 private:
  // entry + 1 must fit the slot's 32 bits. Not a long: that has only 32 bits
  // itself on Windows, where the bound would wrap to -2 and refuse every entry.
  static constexpr std::int64_t kMaxEntries = 0xFFFFFFFE;

  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry_plus_1 = 0;  // 0: a free slot
  };
  static_assert(kPeakBytesPerName == 6 * sizeof(Slot));

  // The slot that holds name, or the free slot where its probe sequence ends.
  template <class NameOf>
  std::size_t probe(std::string_view name, std::uint32_t hash, NameOf name_of) const {
    std::size_t at = hash & mask_;
    for (; slots_[at].entry_plus_1 != 0; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.hash == hash && equals_ignore_case(name_of(slot.entry_plus_1 - 1), name)) break;
    }
    return at;
  }

  std::uint32_t folded_hash(std::string_view name) const {
    std::uint64_t h = hash_(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

  void place(Slot slot) {
    std::size_t at = slot.hash & mask_;
    while (slots_[at].entry_plus_1 != 0) at = (at + 1) & mask_;
    slots_[at] = slot;
  }

  // Doubles the array (16 slots at first) and puts every entry back.
  void grow() {
    Slots old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry_plus_1 != 0) place(slot);
    }
  }

  // A large array takes large pages: it is filled whole when it grows.
  using Slots = std::vector<Slot, FilledBlockAllocator<Slot>>;
  FoldedHash hash_;
  Slots slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace m30
