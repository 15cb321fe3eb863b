/*
 * Fills and searches the macro name table, the list of body nodes and the label table. The writers
 * of macro names, parameters and labels copy a name into the arena, store it in its entry and then
 * enter it in a hash index; the lookups give that index a lambda that turns a position back into
 * the stored name. mnt_index, raised by begin_macro, is both the position of the newest macro and
 * the stamp that tells whether an answer kept in a node or macro still holds. A definition
 * therefore runs begin_macro first, then set_macro_name and set_parameters.
 */
#include "tables.h"

#include <algorithm>
#include <array>

#include "text.h"

namespace m30 {

namespace {

// The reserved mnemonics of the target assembly language, in table order.
constexpr std::array<std::string_view, 19> key_words = {
    "ADD",   "SUB",  "MULT", "JMP", "JNEG", "JPOS",  "JZ", "LOAD", "STORE", "READ",
    "WRITE", "STOP", "CALL", "RET", "ORG",  "CONST", "DB", "ENDP", "END"};

// The name of each entry, for the hash indexes.
auto macro_names(const Tables& t) {
  return [&t](long i) -> std::string_view { return t.mnt_entry[static_cast<std::size_t>(i)].name; };
}
// Formal parameter i (1, 2, ...) of the macro being defined.
auto parameter_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    return t.mnt_entry[static_cast<std::size_t>(t.mnt_index)]
        .parameter[static_cast<std::size_t>(i - 1)];
  };
}
auto label_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    return t.label_entry[static_cast<std::size_t>(i)].label_name;
  };
}

// The macro-name filter bit of a name: its length and its first and last
// letters, case folded.
std::size_t filter_bit(std::string_view name) {
  if (name.empty()) return 0;
  std::size_t first = static_cast<unsigned char>(fold_case(name.front())) & 0x3Fu;
  std::size_t last = static_cast<unsigned char>(fold_case(name.back())) & 0x3Fu;
  // "ADD" gives (3 << 12) | (1 << 6) | 4 = 12356, which is bit 4 of word 193. Lengths wrap at 16
  // and different names can share a bit, so a set bit is only a maybe.
  return ((name.size() & 0xFu) << 12) | (first << 6) | last;
}

bool may_be_macro(const Tables& t, std::string_view name) {
  std::size_t bit = filter_bit(name);
  return (t.mnt_filter[bit / 64] >> (bit % 64)) & 1u;
}

MNT* macro_at(Tables& t, long i) {
  return &t.mnt_entry[static_cast<std::size_t>(i)];
}

}  // namespace

Tables::Tables() {
  mnt_entry.emplace_back();
  label_entry.emplace_back();
  head = &nodes.emplace_back();
  tail = head;
  // Claims the empty name for entry 0 before any label comes, so an empty label stored later never
  // becomes the first of its name.
  label_first.add("", 0, label_names(*this));
}

MDT_ENTRY get_node(Tables& t, long line_no) {
  MDT_ENTRY node = &t.nodes.emplace_back();
  node->line_no = line_no;
  // The head is counted in size(), so the first body node gets 2 - 1 = 1.
  node->number = static_cast<long>(t.nodes.size()) - 1;
  t.tail->next = node;
  t.tail = node;
  return node;
}

void set_node_texts(Tables& t, macro_def_table& node, std::string_view mneumonic,
                    std::span<const std::string_view> operands) {
  node.mneumonic = t.arena.copy(mneumonic);
  std::span<std::string_view> slots = t.arena.array<std::string_view>(operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) slots[i] = t.arena.copy(operands[i]);
  node.parameter_index = slots;
  // operand() reads parameter_index, so the slots must be in place first.
  node.replay_reference = static_cast<std::uint8_t>(reference_digit(node.operand()));
  node.is_mend = equals_ignore_case(node.mneumonic, "mend");
}

MNT* search_mnt(Tables& t, std::string_view token_1) {
  if (!may_be_macro(t, token_1)) return nullptr;
  long i = t.mnt_first.find(token_1, macro_names(t));
  return i >= 1 ? macro_at(t, i) : nullptr;
}

void check_node_for_macro(Tables& t, macro_def_table& node) {
  long i = t.mnt_first.find(node.mneumonic, macro_names(t));
  node.mnt_first_entry = i >= 1 ? macro_at(t, i) : nullptr;
  // Stamped on a miss too: search_mnt then skips the lookup until another macro begins.
  node.mnt_checked_at = t.mnt_index;
}

bool has_plain_body(Tables& t, MNT& macro) {
  if (macro.plain_checked_at != t.mnt_index) {
    MDT_ENTRY node = macro.pointer_to_mdt;
    while (node != nullptr && replays_as_instruction(t, *node)) node = node->next;
    // The walk stops at the first node that is no instruction; only a "mend" there makes the body
    // plain, and a list that ends without one does not.
    macro.plain_body = node != nullptr && node->is_mend;
    macro.plain_checked_at = t.mnt_index;
  }
  return macro.plain_body;
}

MNT* check_for_macro_def(Tables& t, std::string_view macro_name) {
  long i = t.mnt_first.find(macro_name, macro_names(t));
  return i >= 1 && i < t.mnt_index ? macro_at(t, i) : nullptr;
}

bool check_for_keywords(std::string_view macro_name) {
  return std::any_of(key_words.begin(), key_words.end(),
                     [&](std::string_view word) { return equals_ignore_case(macro_name, word); });
}

int search_mnt_for_positional_index(const Tables& t, std::string_view token_to_be_searched) {
  long i = t.parameter_first.find(token_to_be_searched, parameter_names(t));
  return i > 0 ? static_cast<int>(i) : 0;
}

LABEL_ENTRY* search_label_table(Tables& t, std::string_view label_to_be_searched) {
  long i = t.label_first.find(label_to_be_searched, label_names(t));
  return i >= 1 ? &t.label_entry[static_cast<std::size_t>(i)] : nullptr;
}

MNT& begin_macro(Tables& t, long line_no) {
  ++t.mnt_index;
  t.parameter_first.clear();
  MNT& macro = t.mnt_entry.emplace_back();
  macro.index = t.mnt_index;
  macro.line_no = line_no;
  return macro;
}

void set_macro_name(Tables& t, MNT& macro, std::string_view name) {
  macro.name = t.arena.copy(name);
  t.mnt_first.add(macro.name, macro.index, macro_names(t));
  std::size_t bit = filter_bit(macro.name);
  t.mnt_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

void set_parameters(Tables& t, MNT& macro, std::span<const std::string_view> names) {
  std::span<std::string_view> slots = t.arena.array<std::string_view>(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) slots[i] = t.arena.copy(names[i]);
  // The slots go into the macro before indexing, because parameter_names reads them through
  // mnt_entry[mnt_index]; so macro must be the newest one.
  macro.parameter = slots;
  macro.no_of_parameters = static_cast<int>(names.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    t.parameter_first.add(slots[i], static_cast<long>(i) + 1, parameter_names(t));
  }
}

LABEL_ENTRY& add_label(Tables& t, std::string_view name, long line_no, const MNT* placed_by) {
  LABEL_ENTRY& entry = t.label_entry.emplace_back();
  entry.label_name = t.arena.copy(name);
  entry.line_no = line_no;
  entry.placed_by = placed_by;
  // no_of_labels is still the position of the entry just appended, 1 for the first label; it moves
  // on only after the index has it.
  t.label_first.add(entry.label_name, t.no_of_labels, label_names(t));
  ++t.no_of_labels;
  return entry;
}

}  // namespace m30
