// The pass step by step, for the page's Step mode: what each step of one
// pass over a source did, recorded from the pass's traced events and their
// origins as the pass goes, so that the page can show any step, forward or
// back, without running anything again. Nothing here takes part in the pass:
// the recorder only listens.
//
// A step is one line the pass handles: a line read from the source (a
// comment, a line copied, a program label, a definition's header or body
// line, a call), or one node replayed from a macro body (an instruction, a
// label, a call, a "mend"); a fatal stop that ends the pass is a step of its
// own. For each step the record keeps what stands after it: the parameter
// stack (as a frame and those below it), the rows of the three tables and
// the output lines made so far (as counts: the tables and the output only
// grow, so the state at step k is the first rows of each, and the rows a
// step added are those after the counts of the step before), the
// diagnostics raised so far, and a sentence that says what the pass did and
// why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro_30.h"
#include "origin.h"
#include "text_list.h"
#include "text_table.h"
#include "diagnostics/warning.h"

namespace m30::web {

enum class StepKind : std::uint8_t {
  comment,            // a source line that is a comment: nothing is done
  plain_line,         // a source line copied to the output
  program_label,      // a label of the program placed
  definition_header,  // "macro NAME ...": a macro name table entry made
  definition_line,    // a body line recorded as a node
  source_call,        // a call in the source: a frame pushed
  nested_call,        // a call node replayed: a frame pushed
  instruction_node,   // an instruction node replayed: an output line
  label_node,         // a label node replayed: a label placed
  mend_node,          // a body's "mend" node: the frame goes
  stop,               // the fatal stop that ended the pass
};

struct Step {
  StepKind kind = StepKind::comment;
  // The depth of the line handled: 0 for a line of the source, else the
  // frame (1 the outermost) whose body holds node.
  std::uint8_t depth = 0;
  // The stack's entries in use after the step (of ParameterStack::kMaxEntries).
  std::uint8_t entries = 0;
  // The source line handled, as the pass counts lines; for a replayed node,
  // the line of the outermost call.
  long line_no = 0;
  // The node replayed, or the node a definition line recorded; kNoNode for
  // the other steps.
  NodeIndex node = kNoNode;
  // The innermost frame after the step (an index into StepRecord::frames),
  // -1 with no call in progress, and the node it takes next.
  std::int32_t frame = -1;
  NodeIndex resume = kNoNode;
  // After the step: the rows of the macro name table, the definition table
  // and the label table, the output lines made and the diagnostics raised.
  std::uint32_t macros = 0;
  std::uint32_t nodes = 0;
  std::uint32_t labels = 0;
  std::uint32_t output_lines = 0;
  std::uint32_t diagnostics = 0;
  std::uint32_t warnings = 0;  // the warnings told so far
};

// A call frame as it stood: made when the call pushed it, and made again
// when a label its expansion placed replaced one of its arguments (the
// frames called from it name the one they were called from).
struct StepFrame {
  std::int32_t parent = -1;  // the frame it was called from, -1 for a call in the source
  std::uint32_t macro = 0;   // its macro name table entry
  // The caller's call node, kNoNode for a call in the source; the caller
  // resumes at the node after it.
  NodeIndex call_node = kNoNode;
  std::uint32_t first_argument = 0;  // its arguments: StepRecord::arguments from here
  std::uint8_t argument_count = 0;
  std::uint8_t entries = 0;  // the stack entries it takes
};

// How much a recording may hold. A pass that goes on past it (a runaway
// expansion, or simply a long source) is recorded up to the step that passes
// it, and the record says so (StepRecord::cut).
struct StepLimits {
  std::size_t max_steps = 100000;
  // The texts the steps keep: sentences, output lines, messages, arguments.
  std::size_t max_text_bytes = std::size_t{32} << 20;
};

struct StepRecord {
  std::vector<Step> steps;
  TextList sentences;  // one a step
  std::vector<StepFrame> frames;
  std::vector<TextId> arguments;  // of the frames, as ids of argument_texts
  TextList argument_texts;        // text i is the id i + 1 (0: the empty text)
  // The output lines made, in order, each ending in "\n"; the first starts
  // after the blank that begins the output text.
  std::string output;
  TextList diagnostics;  // each as the command-line mode prints it
  TextList warnings;     // the same
  // The tables' rows that the steps made (up to the counts of the last
  // step), their cells separated by tabs, as the listing shows them:
  //   macro: name, parameters, first node ("-" for none yet), header line,
  //          formal parameters ("from=#1 to=#2");
  //   node:  line, macro, kind, mnemonic, operands;
  //   label: name, line, placed by ("program" for a label of the program),
  //          suffix ("a (passed loop)", empty for none).
  // A macro's first node is set by the step that records it, so a page
  // shows it at step k only when the node is among the first nodes(k).
  TextList macro_rows;
  TextList node_rows;
  TextList label_rows;
  // The steps stop at the limits before the pass ended.
  bool cut = false;
  // The fatal stop's line (as the command-line mode prints it, without its
  // line feed), when one ended the pass.
  std::string fatal;
};

// Records the steps of the pass over source as the command-line mode runs it
// (file: the source as its messages name it). Never throws: a fatal stop,
// running out of memory included, is the record's last step.
StepRecord record_steps(std::string_view source, std::string_view file,
                        const StepLimits& limits = {}, const PassOptions& options = {},
                        WarningSet warnings = WarningSet::all());

}  // namespace m30::web
