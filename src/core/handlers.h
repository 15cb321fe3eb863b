// The line handlers of the pass. macro_process hands each line to exactly one
// of them, with the line (where it comes from, its tokens, the node
// replayed); they share the run's state through MacroState. A handler calls
// no other handler: what one line leads to, the next line taken does.
#pragma once

namespace m30 {

struct Line;
struct MacroState;
struct MNT;

// Macro definitions (definitions.cc).
void handle_definition_header(MacroState& s, Line& line);  // "macro" NAME P1 P2 ...
void handle_definition_line(MacroState& s, Line& line);    // any line while a definition is open

// Calls and their expansion (expansion.cc).
void handle_expansion_end(MacroState& s, Line& line);  // a "mend": the current frame goes
void handle_source_call(MacroState& s, Line& line, MNT& callee);  // a call in the source
void handle_nested_call(MacroState& s, Line& line, MNT& callee);  // a call in a macro body
void handle_instruction_node(MacroState& s, Line& line);  // an instruction replayed from a body
void handle_label_node(MacroState& s, Line& line);        // a label replayed from a body

// Plain source lines (plain_lines.cc): program labels and instructions.
void handle_plain_line(MacroState& s, Line& line);

}  // namespace m30
