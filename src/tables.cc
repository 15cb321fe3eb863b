#include "tables.h"

#include <array>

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
auto parameter_names(const Tables& t) {
  return [&t](long i) -> std::string_view {
    return t.mnt_entry[static_cast<std::size_t>(t.mnt_index)]
        .parameter[static_cast<std::size_t>(i)];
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
  return ((name.size() & 0xFu) << 12) | (first << 6) | last;
}

bool may_be_macro(const Tables& t, std::string_view name) {
  std::size_t bit = filter_bit(name);
  return (t.mnt_filter[bit / 64] >> (bit % 64)) & 1u;
}

}  // namespace

Tables::Tables() : mnt_entry(1), label_entry(1) {
  head = &nodes.emplace_back();
  label_first.add("", 0, label_names(*this));
}

MDT_ENTRY get_node(Tables& t) {
  return &t.nodes.emplace_back();
}

void prepare_replay(macro_def_table& node) {
  const std::string& operand = node.parameter_index[0];
  node.replay_line = node.mneumonic;
  node.replay_line += "\t\t";
  node.replay_line += operand;
  node.replay_line += '\n';
  node.replay_reference = reference_digit(operand);
  node.is_mend = equals_ignore_case(node.mneumonic, "mend");
}

int search_mnt(Tables& t, std::string_view token_1) {
  long i = may_be_macro(t, token_1) ? t.mnt_first.find(token_1, macro_names(t)) : -1;
  return macro_found(t, i);
}

void check_node_for_macro(Tables& t, macro_def_table& node) {
  long i = t.mnt_first.find(node.mneumonic, macro_names(t));
  node.mnt_first_entry = i > 0 ? i : 0;
  node.mnt_checked_at = t.mnt_index;
}

bool has_plain_body(Tables& t, MNT& macro) {
  if (macro.plain_checked_at != t.mnt_index) {
    MDT_ENTRY node = macro.pointer_to_mdt;
    while (node != nullptr && replays_as_instruction(t, *node)) node = node->next;
    macro.plain_body = node != nullptr && node->is_mend;
    macro.plain_checked_at = t.mnt_index;
  }
  return macro.plain_body;
}

int check_for_macro_def(Tables& t, std::string_view macro_name) {
  long i = t.mnt_first.find(macro_name, macro_names(t));
  if (i >= 1 && i < t.mnt_index) {
    t.counter = i;
    return 1;
  }
  t.counter = t.mnt_index > 1 ? t.mnt_index : 1;
  return 0;
}

int check_for_keywords(Tables& t, std::string_view macro_name) {
  for (t.counter = 0; t.counter < static_cast<long>(key_words.size()); ++t.counter) {
    if (equals_ignore_case(macro_name, key_words[static_cast<std::size_t>(t.counter)])) return 1;
  }
  return 0;
}

int search_mnt_for_positional_index(const Tables& t, std::string_view token_to_be_searched) {
  long i = t.parameter_first.find(token_to_be_searched, parameter_names(t));
  return i > 0 ? static_cast<int>(i) : 0;
}

long search_label_table(Tables& t, std::string_view label_to_be_searched) {
  long i = t.label_first.find(label_to_be_searched, label_names(t));
  if (i >= 0) {
    t.label_index = i;
    return i;
  }
  t.label_index = t.no_of_labels;
  return 0;
}

MNT& begin_macro(Tables& t) {
  ++t.mnt_index;
  t.parameter_first.clear();
  return t.mnt_entry.emplace_back();
}

void set_macro_name(Tables& t, std::string_view name) {
  MNT& entry = t.mnt_entry[static_cast<std::size_t>(t.mnt_index)];
  entry.name = name;
  t.mnt_first.add(entry.name, t.mnt_index, macro_names(t));
  std::size_t bit = filter_bit(entry.name);
  t.mnt_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

void add_parameter(Tables& t, std::string_view name) {
  MNT& entry = t.mnt_entry[static_cast<std::size_t>(t.mnt_index)];
  entry.parameter.emplace_back(name);
  t.parameter_first.add(entry.parameter.back(), static_cast<long>(entry.parameter.size()) - 1,
                        parameter_names(t));
}

LABEL_ENTRY& add_label(Tables& t, std::string_view name, int in_macro) {
  LABEL_ENTRY& entry = t.label_entry.emplace_back();
  entry.label_name = name;
  entry.in_macro = in_macro;
  t.label_first.add(entry.label_name, t.no_of_labels, label_names(t));
  ++t.no_of_labels;
  return entry;
}

}  // namespace m30
