// The macro processor's tables: the macro name table (mnt_entry), the macro
// definition table (the body-line nodes of all macros, in order), the label
// table (label_entry); the reserved mnemonics are
// machine_mnemonics.h's.
//
// Each lookup answers what a scan of the table from its first entry would:
// the first entry of the name, or null for a miss. A case-folded hash index
// to the first entry of each name makes it run in constant time.
//
// A definition costs little more than its source: nodes and macro entries
// are small records that name their texts by TextId (read with t.text(id)),
// their operand slots and their first node by number, and repeated texts are
// stored once (text_table.h). Read them through the accessors below.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arena.h"
#include "filtered_index.h"
#include "first_index.h"
#include "label_record.h"
#include "line_map.h"
#include "name_filter.h"
#include "origin.h"
#include "short_key.h"
#include "stable_array.h"
#include "text_table.h"

namespace m30 {

// What a body line is, as its definition recorded it: an instruction, a call
// of an earlier macro or a label (is_macro_or_label 0, 1, 2 of old), with the
// lines whose mnemonic is "mend" told apart, since replaying one ends the
// expansion whatever line it was recorded from (a label "mend:" included).
enum class NodeKind : std::uint8_t { instruction, call, label, mend };

// One macro body line, classified, with formal parameters replaced by
// positional references ("#1", "#2", ...). The nodes of a body follow each
// other in the table, up to its "mend" node (next_node); a node's number is
// its place in the table.
struct macro_def_table {
  TextId mneumonic = kEmptyText;  // first token; a label without its ':'
  // Operand slots: slot 0 holds the single operand of instructions and labels
  // (empty when there is none); a call holds its arguments in order. Up to
  // one slot is kept here, more in a run of Tables::slots (operand_slots).
  union {
    TextId operand = kEmptyText;  // slot_count 0 or 1
    std::uint32_t first_slot;     // slot_count 2 or more
  };
  // The source line it was recorded from, as the pass counts lines (see
  // place_of for where that lies in the file); a line past 2^32 - 1 is kept
  // as 2^32 - 1.
  std::uint32_t line_no = 0;

  NodeKind kind = NodeKind::instruction;
  std::uint8_t slot_count = 0;  // a line of 79 characters holds at most 40 tokens
  // The digit of operand slot 0 when it reads as a positional reference
  // ("#1" .. "#9"), whose argument then takes the operand's place; else 0.
  std::uint8_t replay_reference = 0;
  // Where its first token starts in the line as read (within one
  // 79-character read, so below 79).
  std::uint8_t token_column = 0;
};
// A body line costs this much besides the texts it does not share.
static_assert(sizeof(macro_def_table) == 16);

// The digit of an operand that reads as a positional reference ("#1" to "#9";
// only the character after "#" is read), else 0.
inline int reference_digit(std::string_view operand) {
  bool reference =
      operand.size() >= 2 && operand[0] == '#' && operand[1] >= '1' && operand[1] <= '9';
  return reference ? operand[1] - '0' : 0;
}

// Macros are numbered below this (see MacroLookup); more are std::bad_alloc.
inline constexpr std::uint32_t kMaxMacros = std::uint32_t{1} << 31;
// A time no lookup was made at: mnt_index stays below kMaxMacros.
inline constexpr std::uint32_t kNeverChecked = UINT32_MAX;

// One macro name table entry.
struct MNT {
  TextId name = kEmptyText;
  std::uint32_t index = 0;             // its place in mnt_entry
  std::uint32_t line_no = 0;           // the line of its header (kept as a node's is)
  NodeIndex pointer_to_mdt = kNoNode;  // first body node
  // Formal parameter names, in the order written (parameter 1 first): a run
  // of no_of_parameters slots of Tables::slots from first_parameter on.
  std::uint32_t first_parameter = 0;
  std::uint8_t no_of_parameters = 0;  // at most 40 tokens fit a header line
  // Where its name starts in the header line as read (0 without a name).
  std::uint8_t name_column = 0;

  // Whether every body node before the "mend" node replays as an instruction
  // line, as found when mnt_index was plain_checked_at (see has_plain_body).
  bool plain_body = false;
  std::uint32_t plain_checked_at = kNeverChecked;
};

// What search_mnt last found for a text read as a mnemonic, kept with the
// text, so a replayed node is looked up once and not on every replay: the
// first macro of that name, or that there was none while mnt_index was a
// given value. A hit stays right for good, since the first entry of a name
// never changes; a miss holds until the next macro is begun. In 32 bits, so
// that a text's record takes 16 bytes.
class MacroLookup {
 public:
  // Whether the answer recorded holds while mnt_index is now.
  bool holds(std::uint32_t now) const {
    return (bits_ != kNotYet && bits_ < kMiss) || bits_ == (kMiss | now);
  }
  // The first macro of the name (0: none), as recorded.
  std::uint32_t first_entry() const { return bits_ < kMiss ? bits_ : 0; }
  void record(std::uint32_t entry, std::uint32_t now) { bits_ = entry != 0 ? entry : kMiss | now; }

 private:
  static constexpr std::uint32_t kNotYet = 0;
  static constexpr std::uint32_t kMiss = kMaxMacros;  // or'ed with the time of a miss
  std::uint32_t bits_ = kNotYet;                      // else the entry of a hit
};

// One label placed in the output: a view of its record in the arena
// (label_record.h), so that a label takes 8 bytes here and its name and 10
// bytes there, where the fields of a struct would take 40 and the name.
class LABEL_ENTRY {
 public:
  static constexpr char kUnused = 0x60;  // the grave accent: its first increment gives 'a'
  // The suffixes a name placed again takes, in order: 'a' to 'z'.
  static constexpr char kFirstSuffix = 'a';
  static constexpr char kLastSuffix = 'z';
  static_assert(kUnused + 1 == kFirstSuffix);

  LABEL_ENTRY() = default;
  // The entry of the record at record, which stays put as long as the entry.
  explicit LABEL_ENTRY(char* record) : record_(record) {}

  std::string_view label_name() const { return label_record::name(record_); }
  // The suffix counter: kUnused, or the last suffix given (kFirstSuffix ..
  // kLastSuffix).
  char used() const { return *record_; }
  // Moves the suffix counter on and returns the suffix it gives now.
  char next_suffix() { return ++*record_; }
  // Where it was placed, as the line of the file: a source line, or the
  // line of the call in the source whose expansion placed it (see
  // placing_macro).
  long line_no() const {
    return static_cast<long>(static_cast<std::int64_t>(label_record::place(record_).line));
  }
  // The macro name table entry of the macro whose expansion placed it, 0 for
  // a label written in the program.
  std::uint32_t placed_by_index() const { return label_record::place(record_).macro; }

 private:
  char* record_ = nullptr;
};
static_assert(sizeof(LABEL_ENTRY) == sizeof(char*));

struct Tables {
  // label_filter: the label index keeps its filter and batch (FilteredIndex),
  // the fast path; tests turn it off to check it against the plain index.
  explicit Tables(bool label_filter = true);

  std::string_view text(TextId id) const { return texts.text(id); }

  // The characters of the definitions' texts and of the label names.
  Arena arena;
  TextTable<MacroLookup> texts{arena};
  // Runs of operand slots: the arguments of each call node with more than
  // one slot, and the formal parameters of each macro.
  StableArray<TextId> slots;

  // Macro name table; entry 0 is never used, macros take 1, 2, ... in order.
  // Entries never move.
  StableArray<MNT> mnt_entry;
  long mnt_index = 0;  // the most recently begun definition (0: none)

  // The definition table: a dummy head node (kNoNode), then every body line
  // of every macro in order. Nodes never move.
  StableArray<macro_def_table> nodes;
  // Where the lines of the definitions lie in the file (see place_of).
  LineMap lines;

  // Label table; entry 0 is never filled and keeps an empty name. Entries
  // never move, and the records they view lie in the arena, so a label name
  // that a call frame views stays put.
  StableArray<LABEL_ENTRY> label_entry;
  long no_of_labels = 1;  // next free entry

  // Hash indexes: the first entry of each case-folded name.
  FirstIndex mnt_first;
  // The macro names, for the first token of a source line: most name no
  // macro, and the filter tells them so without a hash.
  NameFilter mnt_filter;
  // The macros found for short first tokens, by key (search_mnt_cached).
  struct MacroCacheEntry {
    ShortKey key;
    std::uint32_t macro = 0;  // 0: an empty slot
  };
  static constexpr unsigned kMacroCacheBits = 8;
  std::array<MacroCacheEntry, 1u << kMacroCacheBits> mnt_cache{};
  FilteredIndex label_first;
  FirstIndex parameter_first;  // formal parameters of mnt_entry[mnt_index]
};

// The most memory the tables take for what they hold, in bytes: the arena's
// chunks, and each record at its size, or for the arrays and hash indexes
// that double, at what it takes while they double (the old array beside the
// new one). So what they take never passes the value for what they held
// before the last record, whenever they grow; the chunks of the arrays, of 2
// MiB each, come on top. The pass counts it against the runaway bound
// (count_tables in macro_30.h). A label takes its name and 69 bytes (its
// record 10, its entry 8, the label index 51); a body line 16 bytes, and 32
// and its characters for each text it does not share with an earlier one.
// Measured as the peak memory of a run over 2^21 and 2^22 of them (the
// arrays just grown), 74 bytes a label of 8 characters, 16.0 a body line
// "LOAD X" and 56 a body line with an operand of its own of 8 characters.
std::uint64_t bytes_held(const Tables& t);

// Reading nodes and macros.

inline const macro_def_table& node_at(const Tables& t, NodeIndex i) {
  return t.nodes[i];
}
inline macro_def_table& node_at(Tables& t, NodeIndex i) {
  return t.nodes[i];
}

// The node after node i in the table, or kNoNode after the last one.
inline NodeIndex next_node(const Tables& t, NodeIndex i) {
  return i + std::size_t{1} < t.nodes.size() ? i + 1 : kNoNode;
}

inline std::string_view mneumonic(const Tables& t, const macro_def_table& node) {
  return t.text(node.mneumonic);
}

// All operand slots of the node, in order.
inline std::span<const TextId> operand_slots(const Tables& t, const macro_def_table& node) {
  if (node.slot_count <= 1) return {&node.operand, node.slot_count};
  return t.slots.run(node.first_slot, node.slot_count);
}

// The text of operand slot 0 (empty when the node has no slot).
inline std::string_view operand(const Tables& t, const macro_def_table& node) {
  return t.text(node.slot_count <= 1 ? node.operand : t.slots[node.first_slot]);
}

inline std::string_view macro_name(const Tables& t, const MNT& macro) {
  return t.text(macro.name);
}

// The formal parameter names, in order.
inline std::span<const TextId> parameters(const Tables& t, const MNT& macro) {
  return t.slots.run(macro.first_parameter, macro.no_of_parameters);
}

inline MNT& macro_at(Tables& t, std::uint32_t index) {
  return t.mnt_entry[index];
}

// Reading the tables as a front end does: counts, entries by number and
// lookups, without the head entries that stand for "none" or the storage
// (a front end reads only these, never the arrays).

// Macros are numbered 1 to macro_count, in the order their headers came
// (MNT::index).
inline long macro_count(const Tables& t) {
  return t.mnt_index;
}
inline const MNT& macro_at(const Tables& t, std::uint32_t index) {
  return t.mnt_entry[index];
}
// Nodes are numbered 1 to node_count, every body line of every macro in
// order; the nodes of a body follow one another up to its "mend" node.
inline NodeIndex node_count(const Tables& t) {
  return static_cast<NodeIndex>(t.nodes.size() - 1);
}
// Labels are numbered 1 to label_count, in the order placed.
inline long label_count(const Tables& t) {
  return t.no_of_labels - 1;
}
inline const LABEL_ENTRY& label_at(const Tables& t, long entry) {
  return t.label_entry[static_cast<std::size_t>(entry)];
}

// Every macro, in order: for (const MNT& m : macros(t)).
class MacroRange {
 public:
  class Iterator {
   public:
    Iterator(const Tables& t, std::uint32_t i) : t_(&t), i_(i) {}
    const MNT& operator*() const { return macro_at(*t_, i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    const Tables* t_;
    std::uint32_t i_;
  };
  explicit MacroRange(const Tables& t) : t_(t) {}
  Iterator begin() const { return {t_, 1}; }
  Iterator end() const { return {t_, static_cast<std::uint32_t>(macro_count(t_)) + 1}; }

 private:
  const Tables& t_;
};
inline MacroRange macros(const Tables& t) {
  return MacroRange(t);
}

// The macro whose expansion placed the label, or null for a label written in
// the program.
inline const MNT* placing_macro(const Tables& t, const LABEL_ENTRY& label) {
  std::uint32_t index = label.placed_by_index();
  return index != 0 ? &macro_at(t, index) : nullptr;
}

// A new, cleared definition-table node appended at the end of the table,
// recorded from the source line; returns its number. More than 2^32 - 1
// nodes are std::bad_alloc.
NodeIndex get_node(Tables& t, const SourceLine& line);

// Where the line a node or a header was recorded from lies in the file.
inline SourceLine place_of(const Tables& t, const macro_def_table& node) {
  return t.lines.place_of(static_cast<long>(node.line_no));
}
inline SourceLine place_of(const Tables& t, const MNT& macro) {
  return t.lines.place_of(static_cast<long>(macro.line_no));
}

// The columns of the node's first token in its line of the file.
Columns first_token_of(const Tables& t, const macro_def_table& node);

// The first macro named token_1, or null when no macro has that name.
MNT* search_mnt(Tables& t, std::string_view token_1);
// search_mnt, through a cache of the macros found for names of up to 15
// bytes: a hit compares two words and does not hash the name. A hit stays
// right for good, since the first entry of a name never changes; misses are
// not kept (the name filter turns most of them away first).
MNT* search_mnt_cached(Tables& t, std::string_view token_1);
// The same for a reader of the tables (a front end), which changes nothing.
const MNT* find_macro(const Tables& t, std::string_view name);

// Looks the node's mnemonic up and records the answer with the text.
void check_node_for_macro(Tables& t, const macro_def_table& node);

// search_mnt for the mnemonic of a node being replayed, from the record of
// the lookup kept with its text while that still holds. Inline, as it runs
// for every replayed node.
inline MNT* search_mnt(Tables& t, const macro_def_table& node) {
  const MacroLookup& lookup = t.texts.note(node.mneumonic);
  if (!lookup.holds(static_cast<std::uint32_t>(t.mnt_index))) check_node_for_macro(t, node);
  std::uint32_t entry = lookup.first_entry();
  return entry != 0 ? &macro_at(t, entry) : nullptr;
}

// What a body node does when it is replayed now, in the order the pass asks:
// a "mend" ends the expansion, else a mnemonic that names a macro calls it
// (callee), else a label line places its label, else it is an instruction
// line. The pass's dispatch and the plain-body check both go by this; the
// listing shows the kind the definition recorded (macro_def_table::kind).
struct Replay {
  NodeKind kind;
  MNT* callee = nullptr;  // for a call
};
inline Replay replay_of(Tables& t, const macro_def_table& node) {
  if (node.kind == NodeKind::mend) return {NodeKind::mend};
  if (MNT* callee = search_mnt(t, node)) return {NodeKind::call, callee};
  return {node.kind == NodeKind::label ? NodeKind::label : NodeKind::instruction};
}

// Finds whether the macro's body is plain now and records it in the entry.
void check_plain_body(Tables& t, MNT& macro);

// True when the macro's body is instruction lines up to its "mend" node.
// Only a new macro can change that, so the answer is kept until mnt_index
// moves on. Inline, as it runs for every call.
inline bool has_plain_body(Tables& t, MNT& macro) {
  if (macro.plain_checked_at != static_cast<std::uint32_t>(t.mnt_index)) check_plain_body(t, macro);
  return macro.plain_body;
}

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
// The same for a label hashed once (label_key) for a search and the add_label
// that may follow it; the key's view must stay valid until then.
using LabelKey = FirstIndex::Key;
LabelKey label_key(const Tables& t, std::string_view label);
LABEL_ENTRY* search_label_table(Tables& t, LabelKey label);
// The first entry of the label, for a reader of the tables, or null.
const LABEL_ENTRY* find_label(const Tables& t, std::string_view label);

// Table updates that keep the hash indexes in step.
// A new, empty entry at mnt_index + 1, for the header read from the line.
MNT& begin_macro(Tables& t, const SourceLine& line);
void set_macro_name(Tables& t, MNT& macro, std::string_view name);
// The macro's formal parameters, in the order written (more than 255 are
// std::bad_alloc).
void set_parameters(Tables& t, MNT& macro, std::span<const std::string_view> names);
// A new label with an unused suffix counter, placed at line_no (a line of
// the file) by the expansion of placed_by (an entry of t.mnt_entry), or
// written in the program (null).
LABEL_ENTRY& add_label(Tables& t, std::string_view name, long line_no, const MNT* placed_by);
LABEL_ENTRY& add_label(Tables& t, LabelKey name, long line_no, const MNT* placed_by);
// Fills the node's texts (interned: see text_table.h) and what its replay
// needs: its kind (NodeKind::mend whatever kind is given, when the mnemonic
// is "mend") and its positional reference. The node takes as many operand
// slots as operands are given (a line holds at most 40 tokens; more than 255
// are std::bad_alloc, the memory stop of the drivers, like every table that
// would outgrow its numbers).
void set_node_texts(Tables& t, macro_def_table& node, NodeKind kind, std::string_view mneumonic,
                    std::span<const std::string_view> operands);
// The same with operands that are texts already (the closing name of a
// "mend" node is the macro's own name).
void set_node_texts(Tables& t, macro_def_table& node, NodeKind kind, std::string_view mneumonic,
                    std::span<const TextId> operands);

}  // namespace m30
