// The single pass over the source (macro_process) and the state of one run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "fatal.h"
#include "file_system.h"
#include "output_text.h"
#include "stack_30.h"
#include "tables.h"
#include "tokenizer.h"

namespace m30 {

// Bounds on runaway expansion: the pass stops with the fatal stop
// expansion_too_large when the output text would pass max_output_bytes or it
// has taken more than max_nodes_taken lines from the definition table.
struct Limits {
  std::uint64_t max_output_bytes = std::uint64_t{1} << 30;
  std::uint64_t max_nodes_taken = std::uint64_t{1} << 30;
};

// The state the line handlers share for the length of the pass.
struct PassState {
  long line_no = 0;  // source lines read so far

  // The current line: the source line as read (temp_line_buffer, a view into
  // the source reader that stays valid until the next read, and so for the
  // whole expansion of a call written on it), the tokenizer over it and the
  // tokens taken so far. Tokens are views into that line or into the node
  // being replayed.
  std::string_view temp_line_buffer;
  Tokenizer tokens;
  std::string_view token_1, token_2, token_3;

  int macro_def_mode = 0;  // 1 while a definition's lines are read
  int first_line_of_macro_def = 0;
  std::string macro_name;     // the macro being defined
  int macro_definitions = 1;  // 0 once ".code" was read
  int code_seg = 0;           // 1 once ".code" was read
  long expansion_depth_counter = 0;
  int jump_to_pointer_in_mdt = 0;  // 1: take temp_node itself next, not its successor
  int has_line_been_read_from_file = 0;

  MDT_ENTRY temp_1 = nullptr;     // last node of the definition table
  MDT_ENTRY temp_node = nullptr;  // node of the current expansion step

  // Count of parameters or arguments of the latest header or call, and the
  // number of such events so far (definition headers, calls recorded in
  // bodies, calls executed).
  long no_of_parameters = 0;
  long para_index = 0;

  std::string label;  // working copy of a label placed by an expansion
  std::uint64_t nodes_taken = 0;
};

struct MacroState {
  explicit MacroState(Console& console_, Limits limits_ = {});

  Console& console;  // where diagnostics and messages go
  Limits limits;
  int error_flag = 0;  // 1 once any diagnostic was reported

  Tables tables;
  ParameterStack stack;
  PassState pass;
  OutputText file_buffer;  // the output text; starts as one blank
};

// Runs the pass over the source. Diagnostics go to the console; fatal stops
// are thrown as FatalStop.
void macro_process(MacroState& s, ByteSource& input_file);

// Records that the source has an error and prints its message (error_30.cc).
void report_error(MacroState& s, long line_no, int err_num);

// Counts one node taken from the definition table; past the bound that is a
// runaway expansion.
inline void count_node_taken(MacroState& s) {
  if (++s.pass.nodes_taken > s.limits.max_nodes_taken) {
    throw FatalStop{FatalKind::expansion_too_large};
  }
}

// Takes the next token of the current source line.
inline std::string_view next_token(MacroState& s) {
  return s.pass.tokens.next();
}

}  // namespace m30
