#include "tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "case_fold.h"
#include "machine_mnemonics.h"

namespace m30 {

namespace {

// The name of each entry, for the hash indexes.
auto macro_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    return macro_name(t, t.mnt_entry[static_cast<std::size_t>(i)]);
  };
}
// Formal parameter i (1, 2, ...) of the macro being defined.
auto parameter_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    const MNT& macro = t.mnt_entry[static_cast<std::size_t>(t.mnt_index)];
    return t.text(parameters(t, macro)[static_cast<std::size_t>(i - 1)]);
  };
}
auto label_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    return t.label_entry[static_cast<std::size_t>(i)].label_name();
  };
}

// A count or an index that a record keeps in 32 bits; a larger one is more
// than the tables can hold.
std::uint32_t narrow_32(std::size_t n) {
  if (n > UINT32_MAX) throw std::bad_alloc();
  return static_cast<std::uint32_t>(n);
}

// Line numbers are kept in 32 bits; a later line is kept as the last one.
std::uint32_t saturated_line(long line_no) {
  if (line_no < 0) return 0;
  return static_cast<unsigned long>(line_no) > UINT32_MAX ? UINT32_MAX
                                                          : static_cast<std::uint32_t>(line_no);
}

// A label entry viewing a new record in the arena.
LABEL_ENTRY new_label(Tables& t, std::string_view name, long line_no, const MNT* placed_by) {
  auto line = static_cast<std::uint64_t>(static_cast<std::int64_t>(line_no));
  std::uint32_t macro = placed_by != nullptr ? placed_by->index : 0;
  char* record = t.arena.allocate(label_record::size(name, line));
  label_record::write(record, LABEL_ENTRY::kUnused, name, line, macro);
  return LABEL_ENTRY(record);
}

// Room for n operand slots of the node: its own slot, or a new run.
std::span<TextId> make_slots(Tables& t, macro_def_table& node, std::size_t n) {
  if (n > UINT8_MAX) throw std::bad_alloc();
  node.slot_count = static_cast<std::uint8_t>(n);
  if (n <= 1) {
    node.operand = kEmptyText;
    return {&node.operand, n};
  }
  node.first_slot = narrow_32(t.slots.append_run(n));
  return t.slots.run(node.first_slot, n);
}

// What the replay reads from the node's texts: its mnemonic and the text of
// its operand slot 0.
void classify(macro_def_table& node, NodeKind kind, std::string_view mneumonic,
              std::string_view operand) {
  node.replay_reference = static_cast<std::uint8_t>(reference_digit(operand));
  node.kind = equals_ignore_case(mneumonic, "mend") ? NodeKind::mend : kind;
}

std::uint32_t current_macro(const Tables& t) {
  return static_cast<std::uint32_t>(t.mnt_index);
}

}  // namespace

Tables::Tables(bool label_filter) {
  label_first.set_filtered(label_filter);
  mnt_entry.emplace_back();
  label_entry.emplace_back() = new_label(*this, "", 0, nullptr);
  nodes.emplace_back();  // the head
  label_first.add("", 0, label_names(*this));
}

std::uint64_t bytes_held(const Tables& t) {
  auto elements = [](const auto& array) { return std::uint64_t{array.size()} * sizeof(array[0]); };
  std::uint64_t names = t.mnt_first.size() + t.parameter_first.size();
  return std::uint64_t{t.arena.bytes_reserved()} +
         std::uint64_t{t.texts.size()} * decltype(t.texts)::kPeakBytesPerText + elements(t.slots) +
         elements(t.mnt_entry) + elements(t.nodes) + elements(t.label_entry) +
         names * FirstIndex::kPeakBytesPerName +
         // Counted by entry, not by the names the index holds: with the
         // filter on, a name placed again waits in its batch until the batch
         // goes in, and the bound must fall where it falls without it.
         std::uint64_t{t.label_entry.size()} * FilteredIndex::kPeakBytesPerName +
         std::uint64_t{t.lines.size()} * LineMap::kPeakBytesPerEntry;
}

NodeIndex get_node(Tables& t, const SourceLine& line) {
  NodeIndex number = narrow_32(t.nodes.size());
  t.nodes.emplace_back().line_no = saturated_line(line.line_no);
  t.lines.note(line);
  return number;
}

Columns first_token_of(const Tables& t, const macro_def_table& node) {
  long begin = place_of(t, node).first_column + node.token_column;
  // A label's token holds its ':' beside the name the node keeps.
  long size = static_cast<long>(mneumonic(t, node).size()) + (node.kind == NodeKind::label ? 1 : 0);
  return {begin, begin + size};
}

void set_node_texts(Tables& t, macro_def_table& node, NodeKind kind, std::string_view mneumonic,
                    std::span<const std::string_view> operands) {
  node.mneumonic = t.texts.intern(mneumonic);
  std::span<TextId> slots = make_slots(t, node, operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) slots[i] = t.texts.intern(operands[i]);
  classify(node, kind, mneumonic, operands.empty() ? std::string_view() : operands[0]);
}

void set_node_texts(Tables& t, macro_def_table& node, NodeKind kind, std::string_view mneumonic,
                    std::span<const TextId> operands) {
  node.mneumonic = t.texts.intern(mneumonic);
  std::span<TextId> slots = make_slots(t, node, operands.size());
  std::copy(operands.begin(), operands.end(), slots.begin());
  classify(node, kind, mneumonic, operand(t, node));
}

MNT* search_mnt(Tables& t, std::string_view token_1) {
  long i = t.mnt_first.find(token_1, macro_names(t));
  return i >= 1 ? &macro_at(t, static_cast<std::uint32_t>(i)) : nullptr;
}

MNT* search_mnt_cached(Tables& t, std::string_view token_1) {
  ShortKey key;
  if (!ShortKey::of(token_1, &key)) return search_mnt(t, token_1);
  Tables::MacroCacheEntry& slot = t.mnt_cache[key.slot(Tables::kMacroCacheBits)];
  if (slot.macro != 0 && slot.key == key) return &macro_at(t, slot.macro);
  MNT* found = search_mnt(t, token_1);
  if (found != nullptr) slot = {key, found->index};
  return found;
}

const MNT* find_macro(const Tables& t, std::string_view name) {
  long i = t.mnt_first.find(name, macro_names(t));
  return i >= 1 ? &t.mnt_entry[static_cast<std::size_t>(i)] : nullptr;
}

void check_node_for_macro(Tables& t, const macro_def_table& node) {
  long i = t.mnt_first.find(mneumonic(t, node), macro_names(t));
  t.texts.note(node.mneumonic).record(i >= 1 ? static_cast<std::uint32_t>(i) : 0, current_macro(t));
}

void check_plain_body(Tables& t, MNT& macro) {
  NodeIndex i = macro.pointer_to_mdt;
  // An instruction line recorded as one, whose mnemonic names no macro now.
  auto plain = [&t](const macro_def_table& node) {
    return node.kind == NodeKind::instruction && replay_of(t, node).kind == NodeKind::instruction;
  };
  while (i != kNoNode && plain(node_at(t, i))) i = next_node(t, i);
  macro.plain_body = i != kNoNode && node_at(t, i).kind == NodeKind::mend;
  macro.plain_checked_at = current_macro(t);
}

MNT* check_for_macro_def(Tables& t, std::string_view macro_name) {
  long i = t.mnt_first.find(macro_name, macro_names(t));
  return i >= 1 && i < t.mnt_index ? &macro_at(t, static_cast<std::uint32_t>(i)) : nullptr;
}

bool check_for_keywords(std::string_view macro_name) {
  return std::any_of(kMnemonics.begin(), kMnemonics.end(), [&](const Mnemonic& word) {
    return equals_ignore_case(macro_name, word.name);
  });
}

int search_mnt_for_positional_index(const Tables& t, std::string_view token_to_be_searched) {
  long i = t.parameter_first.find(token_to_be_searched, parameter_names(t));
  return i > 0 ? static_cast<int>(i) : 0;
}

LABEL_ENTRY* search_label_table(Tables& t, std::string_view label_to_be_searched) {
  return search_label_table(t, label_key(t, label_to_be_searched));
}

LabelKey label_key(const Tables& t, std::string_view label) {
  return t.label_first.key(label);
}

LABEL_ENTRY* search_label_table(Tables& t, LabelKey label) {
  long i = t.label_first.find(label, label_names(t));
  return i >= 1 ? &t.label_entry[static_cast<std::size_t>(i)] : nullptr;
}

const LABEL_ENTRY* find_label(const Tables& t, std::string_view label) {
  long i = t.label_first.find(label, label_names(t));
  return i >= 1 ? &t.label_entry[static_cast<std::size_t>(i)] : nullptr;
}

MNT& begin_macro(Tables& t, const SourceLine& line) {
  // An entry number is also a time for the lookups kept with texts and
  // macros.
  // In 64 bits: as a long the bound wraps to a negative number where long
  // has 32 bits (Windows), and every macro would be refused.
  if (static_cast<std::int64_t>(t.mnt_index) + 1 >= kMaxMacros) throw std::bad_alloc();
  auto index = static_cast<std::uint32_t>(t.mnt_index + 1);
  MNT& macro = t.mnt_entry.emplace_back();
  t.mnt_index = index;
  t.parameter_first.clear();
  macro.index = index;
  macro.line_no = saturated_line(line.line_no);
  t.lines.note(line);
  return macro;
}

void set_macro_name(Tables& t, MNT& macro, std::string_view name) {
  // Names are rarely repeated: each takes a text of its own, which its
  // "mend" node shares.
  macro.name = t.texts.add(name);
  std::string_view stored = macro_name(t, macro);
  t.mnt_first.add(stored, macro.index, macro_names(t));
  t.mnt_filter.add(stored);
}

void set_parameters(Tables& t, MNT& macro, std::span<const std::string_view> names) {
  if (names.size() > UINT8_MAX) throw std::bad_alloc();
  macro.first_parameter = narrow_32(t.slots.append_run(names.size()));
  macro.no_of_parameters = static_cast<std::uint8_t>(names.size());
  std::span<TextId> slots = t.slots.run(macro.first_parameter, names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    slots[i] = t.texts.intern(names[i]);
    t.parameter_first.add(t.text(slots[i]), static_cast<long>(i) + 1, parameter_names(t));
  }
}

LABEL_ENTRY& add_label(Tables& t, std::string_view name, long line_no, const MNT* placed_by) {
  return add_label(t, label_key(t, name), line_no, placed_by);
}

LABEL_ENTRY& add_label(Tables& t, LabelKey name, long line_no, const MNT* placed_by) {
  // The record first: should the arena have no room, the table is left as
  // it was, with no entry that views nothing.
  LABEL_ENTRY made = new_label(t, name.name, line_no, placed_by);
  LABEL_ENTRY& entry = t.label_entry.emplace_back();
  entry = made;
  t.label_first.add(LabelKey{entry.label_name(), name.hash}, t.no_of_labels, label_names(t));
  ++t.no_of_labels;
  return entry;
}

}  // namespace m30
