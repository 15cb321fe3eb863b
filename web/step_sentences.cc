#include "step_sentences.h"

#include <string>

#include "line_shapes.h"
#include "listing/node_text.h"

namespace m30::web {

namespace {

// A call's arguments are named up to this many; the others are counted.
constexpr std::size_t kArgumentsNamed = 6;

void number(std::string& out, long n) {
  out.append(std::to_string(n));
}

void name(std::string& out, std::string_view text) {
  out.append(text.empty() ? std::string_view("(none)") : text);
}

void macro(std::string& out, const Tables& t, const MNT& m) {
  name(out, macro_name(t, m));
}

// "first" for 1, up to "ninth" (a positional reference has one digit).
void ordinal(std::string& out, int n) {
  static constexpr std::string_view kWords[] = {"",      "first", "second",  "third",  "fourth",
                                                "fifth", "sixth", "seventh", "eighth", "ninth"};
  if (n >= 1 && n <= 9) {
    out.append(kWords[n]);
  } else {
    out.push_back('#');
    number(out, n);
  }
}

// "M's" for the body of macro M.
void macro_s(std::string& out, const Tables& t, const MNT& m) {
  macro(out, t, m);
  out.append("'s");
}

// "Node 4 of ADDTO": the node replayed and the body it is in.
void node_of(std::string& out, const Tables& t, const MNT& m, NodeIndex node) {
  out.append("Node ");
  number(out, static_cast<long>(node));
  out.append(" of ");
  macro(out, t, m);
}

// An output line as a sentence shows it: "LOAD x", "loop:".
void instruction(std::string& out, std::string_view mnemonic, std::string_view operand) {
  out.append(mnemonic);
  if (!operand.empty()) out.append(" ").append(operand);
}

// "#1 = loop, #2 = k".
void arguments(std::string& out, std::span<const std::string_view> given) {
  for (std::size_t i = 0; i < given.size() && i < kArgumentsNamed; ++i) {
    if (i != 0) out.append(", ");
    out.push_back('#');
    number(out, static_cast<long>(i + 1));
    out.append(" = ");
    name(out, given[i]);
  }
  if (given.size() > kArgumentsNamed) {
    out.append(" and ");
    number(out, static_cast<long>(given.size() - kArgumentsNamed));
    out.append(" more");
  }
}

}  // namespace

void say_comment(std::string& out, long line_no) {
  out.append("Line ");
  number(out, line_no);
  out.append(" is a comment (it starts with ';'): the pass takes nothing from it.");
}

void say_plain_line(std::string& out, std::string_view mnemonic, std::string_view operand,
                    bool first_code) {
  if (mnemonic.empty()) {
    out.append("The line is blank: it is copied to the output as a line of two tabs.");
    return;
  }
  out.append(mnemonic).append(" names no macro: the line is copied to the output as ");
  instruction(out, mnemonic, operand);
  if (first_code) {
    out.append(". It starts the code: a definition after it is diagnostic 14");
  }
  out.push_back('.');
}

void say_program_label(std::string& out, std::string_view label_name, long label) {
  name(out, label_name);
  out.append(": is a label of the program");
  if (label != 0) {
    out.append(": it is entered in the label table as label ");
    number(out, label);
    out.append(" and copied to the output.");
  } else {
    out.append(", but ");
    name(out, label_name);
    out.append(" is in the label table already: it takes no entry, and is copied all the same.");
  }
}

void say_definition_header(std::string& out, const Tables& t, const MNT& m) {
  if (macro_name(t, m).empty()) {
    out.append("A header without a name opens a definition: it takes macro ");
  } else {
    out.append("macro ");
    macro(out, t, m);
    out.append(" opens a definition: ");
    macro(out, t, m);
    out.append(" is entered in the macro name table as macro ");
  }
  number(out, m.index);
  std::span<const TextId> formals = parameters(t, m);
  if (formals.empty()) {
    out.append(", with no parameters");
  } else {
    out.append(", with ");
    for (std::size_t i = 0; i < formals.size(); ++i) {
      if (i != 0) out.append(", ");
      out.append(t.text(formals[i])).append(" = #");
      number(out, static_cast<long>(i + 1));
    }
  }
  out.append("; the lines up to its mend are recorded in the definition table, not expanded.");
}

void say_definition_line(std::string& out, const Tables& t, const MNT& m,
                         const macro_def_table& node, NodeIndex n) {
  if (node.kind == NodeKind::mend) {
    out.append("mend closes the definition of ");
    macro(out, t, m);
    out.append(": node ");
    number(out, static_cast<long>(n));
    out.append(" ends its body, and the lines after it are no longer recorded.");
    return;
  }
  out.append("The definition of ");
  macro(out, t, m);
  out.append(" is open: the line is recorded, not expanded, as node ");
  number(out, static_cast<long>(n));
  if (m.pointer_to_mdt == n) {
    out.append(", the first of ");
    macro_s(out, t, m);
    out.append(" body");
  }
  out.append(": ");
  append_node_text(out, t, node);
  switch (node.kind) {
    case NodeKind::call:
      out.append(", a call of ").append(mneumonic(t, node)).append(" made each time ");
      macro(out, t, m);
      out.append(" is expanded");
      break;
    case NodeKind::label:
      out.append(", a label placed each time ");
      macro(out, t, m);
      out.append(" is expanded");
      if (node.replay_reference != 0) {
        out.append(", under the name its call passes as #");
        number(out, node.replay_reference);
      }
      break;
    case NodeKind::instruction:
      if (node.replay_reference != 0) {
        out.append(", where #");
        number(out, node.replay_reference);
        out.append(" stands for the call's ");
        ordinal(out, node.replay_reference);
        out.append(" argument");
      }
      break;
    case NodeKind::mend:
      break;
  }
  out.push_back('.');
}

void say_call(std::string& out, const Tables& t, const CallWords& call) {
  const MNT& callee = *call.callee;
  if (call.caller != nullptr) {
    node_of(out, t, *call.caller, call.node);
    out.append(" (");
    append_node_text(out, t, node_at(t, call.node));
    out.append(") calls ");
    macro(out, t, callee);
    if (!call.recorded_as_call) {
      out.append(", a macro by now (the definition recorded the line as an instruction)");
    }
  } else {
    macro(out, t, callee);
    out.append(" is a macro");
    if (static_cast<long>(call.arguments.size()) != call.parameters) {
      out.append(", given ");
      number(out, static_cast<long>(call.arguments.size()));
      out.append(call.arguments.size() == 1 ? " argument" : " arguments");
      out.append(" for its ");
      number(out, call.parameters);
      out.append(call.parameters == 1 ? " parameter" : " parameters");
    }
  }
  out.append(": a frame is pushed ");
  if (call.arguments.empty()) {
    out.append("without arguments");
  } else {
    out.append("with ");
    arguments(out, call.arguments);
  }
  out.append("; the next lines come from ");
  macro_s(out, t, callee);
  out.append(" body");
  if (call.caller != nullptr) {
    out.append(", and ");
    macro(out, t, *call.caller);
    out.append(" resumes at node ");
    number(out, static_cast<long>(call.resume));
    out.append(" after its mend");
  }
  out.push_back('.');
}

void say_instruction_node(std::string& out, const Tables& t, const MNT& m, NodeIndex n,
                          std::string_view mnemonic, std::string_view operand) {
  const macro_def_table& node = node_at(t, n);
  node_of(out, t, m, n);
  out.append(" (");
  append_node_text(out, t, node);
  out.append(") is replayed");
  std::string_view stored = m30::operand(t, node);
  if (node.replay_reference != 0 && operand != stored) {
    out.append(" with ").append(stored).append(" = ");
    name(out, operand);
  } else if (node.replay_reference != 0) {
    out.append(": ").append(stored).append(" names no argument of this call, so it stays");
  } else {
    out.append(" as it is");
  }
  out.append(": the output gets ");
  instruction(out, mnemonic, operand);
  out.push_back('.');
}

void say_label_node(std::string& out, const Tables& t, const MNT& m, NodeIndex n,
                    std::string_view passed, std::string_view placed, long label, long clash_line) {
  const macro_def_table& node = node_at(t, n);
  std::string_view reference = operand(t, node);
  bool by_reference = node.replay_reference != 0 && passed != reference;
  node_of(out, t, m, n);
  out.append(" places the label ");
  if (by_reference) out.append(reference).append(" = ");
  name(out, passed);
  out.append(": ");
  name(out, passed);
  if (label == 0) {
    out.append(" is taken, and its suffixes a to z are all used: it is placed as ");
    name(out, placed);
    out.append(" again, and takes no entry.");
    return;
  }
  if (placed == passed) {
    out.append(" is not in the label table, so it is placed as it is (label ");
    number(out, label);
    out.append(").");
    return;
  }
  out.append(" is taken: placed as ");
  name(out, placed);
  out.append(" (label ");
  number(out, label);
  out.push_back(')');
  if (by_reference) {
    out.append(", and ").append(reference).append(" stands for ");
    name(out, placed);
    out.append(" for the rest of this call");
  }
  out.push_back('.');
  // The rule the letter comes from: the name's placements counted, not a
  // free name looked for.
  char suffix = placed.back();
  out.append(" The suffix counts the times ");
  name(out, passed);
  out.append(" is placed again: this is the ");
  int time = suffix - 'a' + 1;
  if (time <= 9) {
    ordinal(out, time);
  } else {
    number(out, time);
    out.append("th");
  }
  out.append(", so ");
  out.push_back(suffix);
  out.push_back('.');
  if (clash_line != 0) {
    out.append(" ");
    name(out, placed);
    out.append(" was placed already, at line ");
    number(out, clash_line);
    out.append(": the letter is not chosen to be free, and the label table now holds ");
    name(out, placed);
    out.append(" twice.");
  }
}

void say_mend_node(std::string& out, const Tables& t, const MNT& m, NodeIndex n, const MNT* caller,
                   NodeIndex resume, long line_no) {
  node_of(out, t, m, n);
  out.append(" (");
  append_node_text(out, t, node_at(t, n));
  out.append(") ends the call: ");
  macro_s(out, t, m);
  out.append(" frame goes, and ");
  if (caller != nullptr) {
    macro(out, t, *caller);
    out.append(" resumes at node ");
    number(out, static_cast<long>(resume));
  } else {
    out.append("the pass reads the source again after line ");
    number(out, line_no);
  }
  out.push_back('.');
}

void say_stop(std::string& out, std::string_view reason) {
  out.append("The pass stops: ").append(reason);
  if (!reason.ends_with('.')) out.push_back('.');
  out.append(" Nothing is written to aa.yy.");
}

void say_diagnostics(std::string& out, std::span<const int> numbers) {
  if (numbers.empty()) return;
  out.append(numbers.size() == 1 ? " It raises diagnostic " : " It raises diagnostics ");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != 0) out.append(i + 1 == numbers.size() ? " and " : ", ");
    number(out, numbers[i]);
  }
  out.append(", so aa.yy will not be written.");
}

}  // namespace m30::web
