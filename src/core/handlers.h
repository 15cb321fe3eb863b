// The line handlers of the pass. macro_process hands each line to exactly one
// of them; they share the run's state through MacroState.
#pragma once

namespace m30 {

struct MacroState;
struct MNT;

// Macro definitions (definitions.cc).
void handle_definition_header(MacroState& s);  // "macro" NAME P1 P2 ...
void handle_definition_line(MacroState& s);    // any line while a definition is open

// Calls and their expansion (expansion.cc).
void handle_expansion_end(MacroState& s);             // a "mend": the current frame goes
void handle_source_call(MacroState& s, MNT& callee);  // a call written in the source
void handle_nested_call(MacroState& s, MNT& callee);  // a call replayed from a macro body
void handle_instruction_node(MacroState& s);          // an instruction replayed from a body
void handle_label_node(MacroState& s);                // a label replayed from a body

// Plain source lines (plain_lines.cc): program labels and instructions.
void handle_plain_line(MacroState& s);

}  // namespace m30
