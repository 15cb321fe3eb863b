// The macro processor's tables: the macro name table (mnt_entry), the macro
// definition table (one linked list of body-line nodes for all macros), the
// label table (label_entry) and the reserved mnemonics (key_words).
//
// Each lookup answers what a scan of the table from its first entry would:
// the first entry of the name, or null for a miss. A case-folded hash index
// to the first entry of each name makes it run in constant time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arena.h"
#include "first_index.h"
#include "stable_array.h"

namespace m30 {

struct macro_def_table;
using MDT_ENTRY = macro_def_table*;
struct MNT;

// Kinds of body-line node (is_macro_or_label).
enum NodeKind : std::uint8_t {
  kInstructionNode = 0,  // an instruction, or the closing "mend"
  kCallNode = 1,         // a call of an earlier macro
  kLabelNode = 2,        // a label line
};

// One macro body line, classified, with formal parameters replaced by
// positional references ("#1", "#2", ...). Its texts live in the tables'
// arena.
struct macro_def_table {
  std::string_view mneumonic;  // first token; a label without its ':'
  // Operand texts: slot 0 holds the single operand of instructions and labels
  // (empty when there is none); a call holds its arguments in order.
  std::span<const std::string_view> parameter_index;
  MDT_ENTRY next = nullptr;
  long line_no = 0;  // the source line it was recorded from
  long number = 0;   // its place in the definition table (the head is 0)

  // What search_mnt last found for mneumonic, so a replayed node is looked up
  // once and not on every replay: the first macro of that name (null: none),
  // valid while mnt_index is still mnt_checked_at. A hit stays right for
  // good, since the first entry of a name never changes.
  MNT* mnt_first_entry = nullptr;
  long mnt_checked_at = -1;

  NodeKind is_macro_or_label = kInstructionNode;
  // The digit of operand slot 0 when it reads as a positional reference
  // ("#1" .. "#9"), whose argument then takes the operand's place; else 0.
  std::uint8_t replay_reference = 0;
  bool is_mend = false;  // the mnemonic is "mend": the node ends an expansion

  std::string_view operand() const {
    return parameter_index.empty() ? std::string_view() : parameter_index[0];
  }
};

// The digit of an operand that reads as a positional reference ("#1" to "#9";
// only the character after "#" is read), else 0.
inline int reference_digit(std::string_view operand) {
  bool reference =
      operand.size() >= 2 && operand[0] == '#' && operand[1] >= '1' && operand[1] <= '9';
  return reference ? operand[1] - '0' : 0;
}

// One macro name table entry.
struct MNT {
  std::string_view name;
  int no_of_parameters = 0;
  // Formal parameter names, in the order written (parameter 1 first).
  std::span<const std::string_view> parameter;
  MDT_ENTRY pointer_to_mdt = nullptr;  // first body node
  long index = 0;                      // its place in mnt_entry
  long line_no = 0;                    // the line of its header

  // Whether every body node before the "mend" node replays as an instruction
  // line, as found when mnt_index was plain_checked_at (see has_plain_body).
  bool plain_body = false;
  long plain_checked_at = -1;
};

// One label placed in the output.
struct LABEL_ENTRY {
  static constexpr char kUnused = 0x60;  // the grave accent: its first increment gives 'a'
  std::string_view label_name;
  char used = kUnused;  // suffix counter
  // Where it was placed: a source line, or the line of the call whose
  // expansion placed it, with that macro in placed_by (null for a label
  // written in the program).
  long line_no = 0;
  const MNT* placed_by = nullptr;
};

struct Tables {
  Tables();

  // Texts and arrays of the definitions and labels.
  Arena arena;

  // Macro name table; entry 0 is never used, macros take 1, 2, ... in order.
  // Entries never move.
  StableArray<MNT> mnt_entry;
  long mnt_index = 0;  // the most recently begun definition (0: none)

  // The definition table: a dummy head node, then every body line of every
  // macro in order. Nodes never move, so node pointers stay valid.
  StableArray<macro_def_table> nodes;
  MDT_ENTRY head = nullptr;
  MDT_ENTRY tail = nullptr;  // the last node

  // Label table; entry 0 is never filled and keeps an empty name. Entries
  // never move, so a label name that a call frame views stays put.
  StableArray<LABEL_ENTRY> label_entry;
  long no_of_labels = 1;  // next free entry

  // Hash indexes: the first entry of each case-folded name.
  FirstIndex mnt_first;
  // A quick no for most names that are no macro: one bit per (length, first
  // letter, last letter), set for every macro name. A clear bit means no
  // macro has that name, without hashing it.
  static constexpr std::size_t kFilterBits = std::size_t{1} << 16;
  std::vector<std::uint64_t> mnt_filter = std::vector<std::uint64_t>(kFilterBits / 64);
  FirstIndex label_first;
  FirstIndex parameter_first;  // formal parameters of mnt_entry[mnt_index]
};

// A new, cleared definition-table node appended at the end of the table,
// recorded from source line line_no.
MDT_ENTRY get_node(Tables& t, long line_no);

// The first macro named token_1, or null when no macro has that name.
MNT* search_mnt(Tables& t, std::string_view token_1);

// Looks the node's mnemonic up and records the answer in the node.
void check_node_for_macro(Tables& t, macro_def_table& node);

// search_mnt for the mnemonic of a node being replayed, from the node's own
// record of the lookup while that still holds. Inline, as it runs for every
// replayed node.
inline MNT* search_mnt(Tables& t, macro_def_table& node) {
  if (node.mnt_first_entry == nullptr && node.mnt_checked_at != t.mnt_index) {
    check_node_for_macro(t, node);
  }
  return node.mnt_first_entry;
}

// True when the node, replayed now, is an instruction line: no "mend", no
// call, no label, and its mnemonic names no macro.
inline bool replays_as_instruction(Tables& t, macro_def_table& node) {
  if (node.is_mend || node.is_macro_or_label != kInstructionNode) return false;
  return search_mnt(t, node) == nullptr;
}

// True when the macro's body is instruction lines up to its "mend" node.
// Only a new macro can change that, so the answer is kept until mnt_index
// moves on.
bool has_plain_body(Tables& t, MNT& macro);

// The first macro named macro_name among those begun before the most recent
// one, or null.
MNT* check_for_macro_def(Tables& t, std::string_view macro_name);

// True when macro_name is a reserved mnemonic.
bool check_for_keywords(std::string_view macro_name);

// Position (1, 2, ...) of token_to_be_searched among the formal parameters of
// the macro being defined, or 0 when it is none of them.
int search_mnt_for_positional_index(const Tables& t, std::string_view token_to_be_searched);

// The first entry of the label in label_entry, or null. The empty label is
// never found (it matches the unused entry 0, which counts as a miss).
LABEL_ENTRY* search_label_table(Tables& t, std::string_view label_to_be_searched);

// Table updates that keep the hash indexes in step.
MNT& begin_macro(Tables& t, long line_no);  // a new, empty entry at mnt_index + 1
void set_macro_name(Tables& t, MNT& macro, std::string_view name);
// The macro's formal parameters, in the order written.
void set_parameters(Tables& t, MNT& macro, std::span<const std::string_view> names);
LABEL_ENTRY& add_label(Tables& t, std::string_view name, long line_no, const MNT* placed_by);
// Fills the node's texts (copied into the arena) and what its replay needs.
void set_node_texts(Tables& t, macro_def_table& node, std::string_view mneumonic,
                    std::span<const std::string_view> operands);

}  // namespace m30
