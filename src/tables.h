// The macro processor's tables: the macro name table (mnt_entry), the macro
// definition table (one linked list of body-line nodes for all macros), the
// label table (label_entry) and the reserved mnemonics (key_words).
//
// Each lookup returns what a scan of the table from its first entry would,
// and leaves the index of the hit in mnt_count, counter or label_index for
// later steps; a case-folded hash index to the first entry of each name makes
// it run in constant time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "first_index.h"
#include "stable_array.h"

namespace m30 {

struct macro_def_table;
using MDT_ENTRY = macro_def_table*;

// Kinds of body-line node (is_macro_or_label).
constexpr int kInstructionNode = 0;  // an instruction, or the closing "mend"
constexpr int kCallNode = 1;         // a call of an earlier macro
constexpr int kLabelNode = 2;        // a label line

// One macro body line, classified, with formal parameters replaced by
// positional references ("#1", "#2", ...).
struct macro_def_table {
  std::string mneumonic;  // first token; a label without its ':'
  int is_macro_or_label = kInstructionNode;
  // Operand texts: slot 0 holds the single operand of instructions and labels;
  // a call holds its arguments in order. Slot 0 always exists.
  std::vector<std::string> parameter_index = std::vector<std::string>(1);
  MDT_ENTRY next = nullptr;

  // What search_mnt last found for mneumonic, so a replayed node is looked up
  // once and not on every replay: the first macro name table entry of that
  // name (0: none), valid while mnt_index is still mnt_checked_at. A hit
  // stays right for good, since the first entry of a name never changes.
  long mnt_first_entry = 0;
  long mnt_checked_at = -1;

  // The node replayed as an instruction, made once when the node is
  // recorded: the whole output line as written ("LOAD\t\tONE\n"), and the
  // digit of its operand when that looks like a positional reference
  // ("#1" .. "#9"; 0 otherwise), whose argument then takes the operand's place.
  std::string replay_line;
  int replay_reference = 0;
  bool is_mend = false;  // the mnemonic is "mend": the node ends an expansion
};

// The digit of an operand that reads as a positional reference ("#1" to "#9";
// only the character after "#" is read), else 0.
inline int reference_digit(std::string_view operand) {
  bool reference =
      operand.size() >= 2 && operand[0] == '#' && operand[1] >= '1' && operand[1] <= '9';
  return reference ? operand[1] - '0' : 0;
}

// Makes the node's replay_line, replay_reference and is_mend from its
// mnemonic and operand slot 0.
void prepare_replay(macro_def_table& node);

// One macro name table entry.
struct MNT {
  std::string name;
  int no_of_parameters = 0;
  std::vector<std::string> parameter = std::vector<std::string>(1);  // slot 0 unused
  MDT_ENTRY pointer_to_mdt = nullptr;                                // first body node

  // Whether every body node before the "mend" node replays as an instruction
  // line, as found when mnt_index was plain_checked_at (see has_plain_body).
  bool plain_body = false;
  long plain_checked_at = -1;
};

// One label placed in the output.
struct LABEL_ENTRY {
  static constexpr char kUnused = 0x60;  // the grave accent: its first increment gives 'a'
  std::string label_name;
  char used = kUnused;  // suffix counter
  int in_macro = 0;     // 1 for a label placed by an expansion (recorded only)
};

struct Tables {
  Tables();

  // Macro name table; entry 0 is never used, macros take 1, 2, ... in order.
  std::vector<MNT> mnt_entry;
  long mnt_index = 0;  // the most recently begun definition (0: none)

  // The definition table: a dummy head node, then every body line of every
  // macro in order. The deque keeps nodes where they are, so node pointers
  // (pointer_to_mdt, next, resume nodes on the stack) stay valid.
  std::deque<macro_def_table> nodes;
  MDT_ENTRY head = nullptr;

  // Label table; entry 0 is never filled and keeps an empty name. Entries
  // never move, so a label name that a stack frame points to stays put.
  StableArray<LABEL_ENTRY> label_entry;
  long no_of_labels = 1;  // next free entry

  // Hit indexes left by the lookups.
  long mnt_count = 0;    // search_mnt
  long counter = 0;      // check_for_macro_def and check_for_keywords
  long label_index = 0;  // search_label_table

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

// A new, cleared definition-table node (not yet linked).
MDT_ENTRY get_node(Tables& t);

// 1 when token_1 names a defined macro (mnt_count at the first such entry);
// else 0 with mnt_count one past mnt_index.
int search_mnt(Tables& t, std::string_view token_1);

// search_mnt's answer for the first entry i of a name (-1 or 0: none): a hit
// up to mnt_index, with mnt_count at it; else mnt_count one past mnt_index.
inline int macro_found(Tables& t, long i) {
  if (i >= 1 && i <= t.mnt_index) {
    t.mnt_count = i;
    return 1;
  }
  t.mnt_count = t.mnt_index + 1;
  return 0;
}

// Looks the node's mnemonic up and records the answer in the node.
void check_node_for_macro(Tables& t, macro_def_table& node);

// The first macro name table entry of the node's mnemonic (0: none), from
// the node's own record of the lookup while that still holds. Inline, as it
// runs for every replayed node.
inline long node_macro_entry(Tables& t, macro_def_table& node) {
  if (node.mnt_first_entry == 0 && node.mnt_checked_at != t.mnt_index) {
    check_node_for_macro(t, node);
  }
  return node.mnt_first_entry;
}

// search_mnt for the mnemonic of a node being replayed.
inline int search_mnt(Tables& t, macro_def_table& node) {
  return macro_found(t, node_macro_entry(t, node));
}

// True when the node, replayed now, is an instruction line: no "mend", no
// call, no label, and its mnemonic names no macro.
inline bool replays_as_instruction(Tables& t, macro_def_table& node) {
  if (node.is_mend || node.is_macro_or_label != kInstructionNode) return false;
  return node_macro_entry(t, node) == 0;
}

// True when the macro's body is instruction lines up to its "mend" node.
// Only a new macro can change that, so the answer is kept until mnt_index
// moves on.
bool has_plain_body(Tables& t, MNT& macro);

// 1 when macro_name names a macro begun before the most recent one (counter
// at it), else 0.
int check_for_macro_def(Tables& t, std::string_view macro_name);

// 1 when macro_name is a reserved mnemonic (counter at it), else 0.
int check_for_keywords(Tables& t, std::string_view macro_name);

// Position (1, 2, ...) of token_to_be_searched among the formal parameters of
// the macro being defined, or 0.
int search_mnt_for_positional_index(const Tables& t, std::string_view token_to_be_searched);

// Index of the label in label_entry (label_index at it), 0 when absent; always
// 0 for the empty label, which matches the unused entry 0.
long search_label_table(Tables& t, std::string_view label_to_be_searched);

// Table updates that keep the hash indexes in step.
MNT& begin_macro(Tables& t);  // advances mnt_index to a new, empty entry
void set_macro_name(Tables& t, std::string_view name);
void add_parameter(Tables& t, std::string_view name);  // next formal parameter slot
LABEL_ENTRY& add_label(Tables& t, std::string_view name, int in_macro);

}  // namespace m30
