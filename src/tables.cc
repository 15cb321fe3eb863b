#include "tables.h"

#include <array>

namespace m30 {

namespace {

// The reserved mnemonics of the target assembly language, in table order.
constexpr std::array<std::string_view, 19> key_words = {
    "ADD",   "SUB",  "MULT", "JMP", "JNEG", "JPOS",  "JZ", "LOAD", "STORE", "READ",
    "WRITE", "STOP", "CALL", "RET", "ORG",  "CONST", "DB", "ENDP", "END"};

// The first index of name in index, or -1.
long first_of(const FirstIndex& index, std::string_view name) {
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

}  // namespace

Tables::Tables() : mnt_entry(1), label_entry(1) {
  head = &nodes.emplace_back();
  label_first.emplace(std::string(), 0);
}

MDT_ENTRY get_node(Tables& t) {
  return &t.nodes.emplace_back();
}

int search_mnt(Tables& t, std::string_view token_1) {
  long i = first_of(t.mnt_first, token_1);
  if (i >= 1 && i <= t.mnt_index) {
    t.mnt_count = i;
    return 1;
  }
  t.mnt_count = t.mnt_index + 1;
  return 0;
}

int check_for_macro_def(Tables& t, std::string_view macro_name) {
  long i = first_of(t.mnt_first, macro_name);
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
  long i = first_of(t.parameter_first, token_to_be_searched);
  return i > 0 ? static_cast<int>(i) : 0;
}

long search_label_table(Tables& t, std::string_view label_to_be_searched) {
  long i = first_of(t.label_first, label_to_be_searched);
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
  t.mnt_first.try_emplace(entry.name, t.mnt_index);
}

void add_parameter(Tables& t, std::string_view name) {
  MNT& entry = t.mnt_entry[static_cast<std::size_t>(t.mnt_index)];
  entry.parameter.emplace_back(name);
  t.parameter_first.try_emplace(entry.parameter.back(),
                                static_cast<long>(entry.parameter.size()) - 1);
}

LABEL_ENTRY& add_label(Tables& t, std::string_view name, int in_macro) {
  LABEL_ENTRY& entry = t.label_entry.emplace_back();
  entry.label_name = name;
  entry.in_macro = in_macro;
  t.label_first.try_emplace(entry.label_name, t.no_of_labels);
  ++t.no_of_labels;
  return entry;
}

}  // namespace m30
