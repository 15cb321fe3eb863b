// The single pass over the source (macro_process) and the state of one run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "error_30.h"
#include "fatal.h"
#include "origin.h"
#include "output_budget.h"
#include "pass_output.h"
#include "stack_30.h"
#include "tables.h"
#include "tokenizer.h"

namespace m30 {

// Bounds on runaway expansion: the pass stops with the fatal stop
// expansion_too_large when what the run writes and holds would pass
// max_output_bytes (see OutputBudget), or when it has taken more than
// max_nodes_taken lines from the definition table. What it writes and holds
// counts the output text from its leading blank, as written, the tables at
// what they take in memory, and what the front end prints beside them (its
// diagnostics), so that no source can make the run hold or print without
// bound.
struct Limits {
  std::uint64_t max_output_bytes = std::uint64_t{1} << 30;
  std::uint64_t max_nodes_taken = std::uint64_t{1} << 28;
};

// How the pass runs. The fast paths are on; tests turn them off to check
// them against the plain way.
struct PassOptions {
  Limits limits{};
  // A body of plain instruction lines is replayed in one go, not one node
  // after the other.
  bool plain_bodies_at_once = true;
  // The first token of a source line goes through the tables' macro name
  // filter and then the cache of macros found (search_mnt_cached), not
  // straight to the macro name table. Measured, interleaved, at 10^6 lines
  // in the dialogue: the filter 1.4 to 3.3 % less wall time; the cache
  // 3.1 to 3.4 % less on top of the filter.
  bool first_token_fast = true;
  // The label index keeps a filter in front of it and takes new labels in
  // batches (FilteredIndex). Measured, interleaved, in the dialogue:
  // 11 % less wall time at 10^7 lines, 2 to 10 % at 10^6.
  bool label_filter = true;
  // Where the pass counts what it makes against the bound, shared with the
  // front end that adds its own bytes; it must outlive the pass. Null: the
  // pass counts in a budget of its own, of limits.max_output_bytes and
  // single line feeds.
  OutputBudget* budget = nullptr;
};

// The line the pass is handling, handed to its handler: a line read from the
// source, or a node replayed from a macro body.
struct Line {
  Origin at;  // where it comes from; at.token is set per event (token_at)
  // A line of the source: the line as read (a view into the source reader
  // that stays valid until the next read, and so for the whole expansion of
  // a call written on it) and the tokenizer over the rest of it. Later
  // tokens are taken by the handler of the line (next_token).
  std::string_view temp_line_buffer;
  Tokenizer tokens;
  std::string_view token_1;                    // the first token (a replayed node's mnemonic)
  const macro_def_table* temp_node = nullptr;  // the node replayed, when the line is one
};

// Where the line comes from, with the token the event is about: a token of
// a source line (a view into temp_line_buffer; an empty view from elsewhere
// names no place). A replayed line's token is its node's first token, which
// the origin names by the node (origin.h).
inline Origin token_at(const Line& line, std::string_view token) {
  Origin at = line.at;
  const char* text = line.temp_line_buffer.data();
  if (line.temp_node == nullptr && token.data() >= text &&
      token.data() <= text + line.temp_line_buffer.size()) {
    at.token.begin = at.line.first_column + (token.data() - text);
    at.token.end = at.token.begin + static_cast<long>(token.size());
  }
  return at;
}

// Takes the next token of the current source line.
inline std::string_view next_token(Line& line) {
  return line.tokens.next();
}

// The state the line handlers share for the length of the pass.
struct PassState {
  // The source line being handled (line.line_no: the source lines read so
  // far); during an expansion, the line of the call.
  SourceLine line{};

  MNT* open_definition = nullptr;  // the macro whose definition is being read
  bool code_seg = false;           // a ".code" line was read: no more definitions
  SourceLine code_line{};          // the first ".code" line

  std::uint64_t tables_counted = 0;  // bytes_held(tables) as last counted
  std::uint64_t nodes_taken = 0;

  // Scratch space the handlers reuse, so a line costs no allocation.
  std::string label;                          // a label placed by an expansion
  std::vector<std::string_view> tokens_seen;  // parameters, operands or arguments of a line
  std::vector<std::string> references;        // positional references being made
};

struct MacroState {
  MacroState(PassOutput& out_, PassOptions options_ = {});

  PassOutput& out;  // where everything the pass makes goes
  PassOptions options;
  int error_flag = 0;  // 1 once any diagnostic was reported

  OutputBudget own_budget;
  OutputBudget& budget;  // options.budget, or else own_budget

  Tables tables;
  ParameterStack stack;
  PassState pass;
};

// Runs the pass over the source. Results go to s.out; fatal stops are thrown
// as FatalStop, with the line and macro where the pass stood (its origin's
// stack is s.stack, left as it stood).
void macro_process(MacroState& s, ByteSource& input_file);

// The one way a diagnostic is raised: records that the source has an error
// and hands the diagnostic over, raised where its caller says (d.at). The
// pass goes on.
void report_error(MacroState& s, const Diagnostic& d);

// Counts one node taken from the definition table; past the bound that is a
// runaway expansion.
inline void count_node_taken(MacroState& s) {
  if (++s.pass.nodes_taken > s.options.limits.max_nodes_taken) {
    throw FatalStop{.kind = FatalKind::expansion_too_large,
                    .bound = Bound::nodes_taken,
                    .limit = s.options.limits.max_nodes_taken};
  }
}

// Counts a line of the output text of size bytes (its "\n" included); past
// the bound that is a runaway expansion.
inline void count_line(MacroState& s, std::uint64_t size) {
  s.budget.count_line(size);
}

// Counts what the tables took since they were last counted: a label, a
// definition line or a header recorded. Past the bound that is a runaway
// expansion (or a definition too large to hold).
inline void count_tables(MacroState& s) {
  std::uint64_t held = bytes_held(s.tables);
  if (held > s.pass.tables_counted) {
    std::uint64_t grown = held - s.pass.tables_counted;
    s.pass.tables_counted = held;
    s.budget.count(grown);
  }
}

}  // namespace m30
