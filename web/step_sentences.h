// The sentence the Step mode shows for each step of the pass: what the pass
// did with the line and why, in the terms of the manual (the macro name
// table, the definition table, frames, #1 for the first argument, labels
// placed with a suffix), so that a learner can follow without it. Each
// function appends one sentence, ending in a full stop, to out; it is told
// what the step did and words it, deciding nothing itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "origin.h"
#include "tables.h"

namespace m30::web {

// What a call was passed, and where the caller goes on.
struct CallWords {
  const MNT* callee = nullptr;
  std::span<const std::string_view> arguments;
  // For a call node: the macro whose body holds it, the node, the node the
  // caller resumes at, and whether the definition recorded it as a call
  // (else the macro it names was defined later, or it is the macro itself).
  const MNT* caller = nullptr;
  NodeIndex node = kNoNode;
  NodeIndex resume = kNoNode;
  bool recorded_as_call = true;
  // The arguments the callee's header asks for (a source call with another
  // count raises a diagnostic, and the frame is pushed all the same).
  long parameters = 0;
};

void say_comment(std::string& out, long line_no);
// first_code: the first ".code" line of the source.
void say_plain_line(std::string& out, std::string_view mnemonic, std::string_view operand,
                    bool first_code);
// label: the entry the label took, 0 for none (it was in the table already).
void say_program_label(std::string& out, std::string_view name, long label);
void say_definition_header(std::string& out, const Tables& t, const MNT& macro);
void say_definition_line(std::string& out, const Tables& t, const MNT& macro,
                         const macro_def_table& node, NodeIndex number);
void say_call(std::string& out, const Tables& t, const CallWords& call);
void say_instruction_node(std::string& out, const Tables& t, const MNT& macro, NodeIndex node,
                          std::string_view mnemonic, std::string_view operand);
// passed: the name the label node gives (its argument, or its own text);
// placed: the name that goes out; label: its entry, 0 for none (suffixes used up);
// clash_line: the line an earlier label of the name placed stands at, 0 for none.
void say_label_node(std::string& out, const Tables& t, const MNT& macro, NodeIndex node,
                    std::string_view passed, std::string_view placed, long label,
                    long clash_line = 0);
// caller: the macro that goes on (resume: its next node), or null when the
// pass reads the source again after line_no.
void say_mend_node(std::string& out, const Tables& t, const MNT& macro, NodeIndex node,
                   const MNT* caller, NodeIndex resume, long line_no);
// reason: the stop's message without its location.
void say_stop(std::string& out, std::string_view reason);
// After the sentence of a step that raised diagnostics: their numbers.
void say_diagnostics(std::string& out, std::span<const int> numbers);

}  // namespace m30::web
