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
#include "pass_output.h"
#include "stack_30.h"
#include "tables.h"
#include "tokenizer.h"

namespace m30 {

// Bounds on runaway expansion: the pass stops with the fatal stop
// expansion_too_large when what it makes would pass max_output_bytes, or when
// it has taken more than max_nodes_taken lines from the definition table.
// What it makes counts the output text from its leading blank, the label
// table entries it adds and the text of its diagnostics, so that no source
// can make the run hold or print without bound.
struct Limits {
  std::uint64_t max_output_bytes = std::uint64_t{1} << 30;
  std::uint64_t max_nodes_taken = std::uint64_t{1} << 28;
};

// How the pass runs. A body of plain instruction lines is replayed in one go
// (the fast path); tests turn it off to check it against the replay of one
// node after the other.
struct PassOptions {
  Limits limits{};
  bool plain_bodies_at_once = true;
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

  std::uint64_t output_bytes = 0;  // counted against Limits::max_output_bytes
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

// Counts bytes that the pass makes; past the bound that is a runaway
// expansion.
inline void count_output(MacroState& s, std::uint64_t bytes) {
  s.pass.output_bytes += bytes;
  if (s.pass.output_bytes > s.options.limits.max_output_bytes) {
    throw FatalStop{.kind = FatalKind::expansion_too_large,
                    .bound = Bound::output_bytes,
                    .limit = s.options.limits.max_output_bytes};
  }
}

}  // namespace m30
