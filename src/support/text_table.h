// The texts of the definitions, each named by a 32-bit id: what a node or a
// macro name table entry keeps in place of a view, at a quarter of its room.
// The characters live in an arena and never move, so a view from text()
// stays valid as long as the table. Id 0 is the empty text. The records of
// the texts lie in one array, which may move as it grows (nothing outside
// holds on to them), so reading a text costs two loads.
//
// Texts that repeat (mnemonics, operands, "mend", parameter names) are
// mostly stored once: intern() looks a text up in a small direct-mapped
// cache of recent texts and reuses the id found there when it holds the same
// bytes. A miss only costs a second id for an equal text, never a wrong one,
// so the cache needs no probing and never grows, and texts chosen to collide
// in it make a definition no slower, only as large as without sharing.
//
// Each text carries a Note for its owner (the tables keep the macro lookup
// of a mnemonic there), shared by every use of the id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "arena.h"

namespace m30 {

using TextId = std::uint32_t;
inline constexpr TextId kEmptyText = 0;

template <class Note>
class TextTable {
 public:
  static constexpr int kRecentBits = 12;
  static constexpr std::size_t kRecentTexts = std::size_t{1} << kRecentBits;

  // Characters go to arena, which must outlive the table.
  explicit TextTable(Arena& arena) : arena_(arena) { entries_.emplace_back(); }
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // A new id for a copy of text (kEmptyText for the empty text), shared with
  // no other. More than 2^32 - 1 texts are std::bad_alloc.
  TextId add(std::string_view text) {
    if (text.empty()) return kEmptyText;
    if (entries_.size() > UINT32_MAX || text.size() > UINT32_MAX) throw std::bad_alloc();
    std::string_view copy = arena_.copy(text);
    entries_.push_back({copy.data(), static_cast<std::uint32_t>(copy.size())});
    return static_cast<TextId>(entries_.size() - 1);
  }

  // An id for text: a recent id of the same bytes when the cache still holds
  // one, else a new one (add).
  TextId intern(std::string_view text) {
    if (text.empty()) return kEmptyText;
    TextId& recent = recent_[slot_of(text)];
    if (recent != kEmptyText && this->text(recent) == text) return recent;
    recent = add(text);
    return recent;
  }

  std::string_view text(TextId id) const {
    const Entry& entry = entries_[id];
    return {entry.data, entry.size};
  }

  // The note of the text, value-initialised when the id was made. The
  // reference is good until the next text is made.
  Note& note(TextId id) { return entries_[id].note; }
  const Note& note(TextId id) const { return entries_[id].note; }

  // Ids made so far, the empty text's included: ids run from 0 to size() - 1.
  std::size_t size() const { return entries_.size(); }

  // The most memory a text's record takes: the array of records doubles, and
  // while it does the old array stands beside the new one, whose pages are
  // touched only as far as the records are copied into it: two records a
  // text at that moment. The characters are the arena's.
  static constexpr std::size_t kPeakBytesPerText = 2 * (sizeof(const char*) + 8);

 private:
  struct Entry {
    const char* data = nullptr;
    std::uint32_t size = 0;
    Note note{};
  };
  static_assert(kPeakBytesPerText >= 2 * sizeof(Entry), "a note of more than 4 bytes");

  // FNV-1a, its top bits: a miss in the cache is harmless, so the hash needs
  // no key.
  static std::size_t slot_of(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : text) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h >> (64 - kRecentBits));
  }

  Arena& arena_;
  std::vector<Entry> entries_;
  std::array<TextId, kRecentTexts> recent_{};  // kEmptyText: nothing recent
};

}  // namespace m30
