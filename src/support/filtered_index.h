// A FirstIndex for a table that grows large and is mostly asked for names it
// lacks, as the label table is: every label placed is looked up first, and
// most are new. Two things keep such a table's array, many megabytes, off
// the path of most lookups and adds:
// - a filter of a few bits a name (a blocked Bloom filter over the names'
//   hashes, one 64-bit word a lookup) turns most names that are not there
//   away without touching the index;
// - a new name waits in a short batch, its slot prefetched, and the batch
//   goes into the index when full, by when the slots are in the cache.
// A lookup sees the names waiting as it sees the others, in the order they
// came, so it finds what FirstIndex alone would find: the first entry of the
// name. With filtered false it is the FirstIndex alone (the plain way, which
// tests check the filtered way against).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "case_fold.h"
#include "first_index.h"

namespace m30 {

class FilteredIndex {
 public:
  using Key = FirstIndex::Key;

  FilteredIndex() = default;
  explicit FilteredIndex(HashKey key) : index_(key) {}

  // Only before the first add.
  void set_filtered(bool filtered) { filtered_ = filtered; }

  Key key(std::string_view name) const { return index_.key(name); }

  // The entry recorded for the name, or -1, as FirstIndex::find.
  template <class NameOf>
  long find(std::string_view name, NameOf name_of) const {
    return find(key(name), name_of);
  }
  template <class NameOf>
  long find(Key key, NameOf name_of) const {
    if (!filtered_) return index_.find(key, name_of);
    if (!may_hold(key.hash)) return -1;
    long found = index_.find(key, name_of);
    if (found >= 0) return found;
    for (std::size_t i = 0; i < waiting_; ++i) {
      const Waiting& w = batch_[i];
      if (w.hash == key.hash && equals_ignore_case(name_of(w.entry), key.name)) return w.entry;
    }
    return -1;
  }

  // Records entry for the name unless it has one, as FirstIndex::add. The
  // entry's name must stay readable through name_of until the next add.
  template <class NameOf>
  void add(Key key, long entry, NameOf name_of) {
    if (!filtered_) return index_.add(key, entry, name_of);
    if ((size() + 1) * kBitsPerName > filter_.size() * 64) grow_filter();
    set_bits(key.hash);
    index_.prefetch(key.hash);
    batch_[waiting_++] = {key.hash, entry};
    if (waiting_ == kBatch) flush(name_of);
  }
  template <class NameOf>
  void add(std::string_view name, long entry, NameOf name_of) {
    add(key(name), entry, name_of);
  }

  // The names recorded, those waiting included.
  std::size_t size() const { return index_.size() + waiting_; }

  // The most memory a name takes: its share of the index, and of the
  // filter, 8 to 16 bits a name, the old beside the new while it doubles
  // (3 bytes), past the filter's first 512 bytes.
  static constexpr std::size_t kPeakBytesPerName = FirstIndex::kPeakBytesPerName + 3;

 private:
  static constexpr std::size_t kBatch = 16;
  // The filter keeps at least this many bits a name, at most twice as many.
  static constexpr std::size_t kBitsPerName = 8;

  struct Waiting {
    std::uint32_t hash;
    long entry;
  };

  // One word of the filter and two bits in it, from the name's hash mixed
  // again: the index takes its slot from the hash's low bits.
  struct Place {
    std::size_t word;
    std::uint64_t bits;
  };
  Place place(std::uint32_t hash) const {
    std::uint64_t h = std::uint64_t{hash} * 0x9E3779B97F4A7C15ull;
    std::size_t word = static_cast<std::size_t>(h >> 32) & (filter_.size() - 1);
    std::uint64_t bits = std::uint64_t{1} << (h >> 20 & 63) | std::uint64_t{1} << (h >> 26 & 63);
    return {word, bits};
  }
  bool may_hold(std::uint32_t hash) const {
    if (filter_.empty()) return waiting_ > 0 || index_.size() > 0;
    Place p = place(hash);
    return (filter_[p.word] & p.bits) == p.bits;
  }
  void set_bits(std::uint32_t hash) {
    Place p = place(hash);
    filter_[p.word] |= p.bits;
  }

  // Doubles the filter (64 words at first) and sets the bits of every name
  // again, from the hashes the index and the batch keep.
  void grow_filter() {
    filter_.assign(filter_.empty() ? 64 : 2 * filter_.size(), 0);
    index_.for_each_hash([this](std::uint32_t hash) { set_bits(hash); });
    for (std::size_t i = 0; i < waiting_; ++i) set_bits(batch_[i].hash);
  }

  template <class NameOf>
  void flush(NameOf name_of) {
    for (std::size_t i = 0; i < waiting_; ++i) {
      index_.add(Key{name_of(batch_[i].entry), batch_[i].hash}, batch_[i].entry, name_of);
    }
    waiting_ = 0;
  }

  FirstIndex index_;
  bool filtered_ = true;
  std::vector<std::uint64_t> filter_;
  std::array<Waiting, kBatch> batch_{};
  std::size_t waiting_ = 0;
};

}  // namespace m30
