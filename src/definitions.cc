// Macro definitions: the header line "macro NAME P1 P2 ..." and every line of
// the body up to the closing "mend NAME". The header fills a macro name table
// entry; each body line becomes one node of the definition table, classified
// and with formal parameters replaced by positional references. Nothing of a
// definition reaches the output text.

#include <string>

#include "error_30.h"
#include "handlers.h"
#include "macro_30.h"
#include "text.h"

namespace m30 {

namespace {

// A macro takes at most nine formal parameters: a positional reference is
// "#" and one decimal digit.
constexpr int kMaxParameters = 9;

// "#n" for formal parameter n.
std::string positional_reference(int n) {
  std::string reference(1, '#');
  reference += std::to_string(n);
  return reference;
}

// The operand as stored in a node: its positional reference when it names a
// formal parameter of the macro being defined, else the text as written.
std::string stored_operand(const Tables& t, std::string_view operand) {
  int search_flag = search_mnt_for_positional_index(t, operand);
  return search_flag != 0 ? positional_reference(search_flag) : std::string(operand);
}

MNT& current_macro(MacroState& s) {
  return s.tables.mnt_entry[static_cast<std::size_t>(s.tables.mnt_index)];
}

// 'NAME:' in a body: the label must be a formal parameter; nothing may follow it.
void record_label(MacroState& s, macro_def_table& node) {
  PassState& p = s.pass;
  p.token_1.remove_suffix(1);
  node.is_macro_or_label = kLabelNode;
  int search_flag = search_mnt_for_positional_index(s.tables, p.token_1);
  if (search_flag != 0) {
    node.parameter_index[0] = positional_reference(search_flag);
  } else {
    report_error(s, p.line_no, 2);
  }
  p.token_2 = next_token(s);
  if (!is_missing(p.token_2)) report_error(s, p.line_no, 3);
}

// 'mend NAME': closes the open definition, whatever name it gives.
void record_mend(MacroState& s, macro_def_table& node) {
  PassState& p = s.pass;
  p.token_2 = next_token(s);
  p.token_3 = next_token(s);
  p.macro_def_mode = 0;
  node.is_macro_or_label = kInstructionNode;
  if (equals_ignore_case(p.token_2, p.macro_name)) {
    node.parameter_index[0] = p.macro_name;
  } else {
    report_error(s, p.line_no, 4);
  }
  if (!is_missing(p.token_3)) report_error(s, p.line_no, 5);
}

// A call of a macro defined before this one (counter stands at it). Every
// argument is kept, as a positional reference or as literal text.
void record_call(MacroState& s, macro_def_table& node) {
  PassState& p = s.pass;
  ++p.para_index;
  node.is_macro_or_label = kCallNode;
  node.parameter_index.clear();
  p.no_of_parameters = 0;
  for (std::string_view argument = next_token(s); !is_missing(argument); argument = next_token(s)) {
    ++p.no_of_parameters;
    node.parameter_index.push_back(stored_operand(s.tables, argument));
  }
  if (node.parameter_index.empty()) node.parameter_index.emplace_back();  // slot 0 always exists
  const MNT& callee = s.tables.mnt_entry[static_cast<std::size_t>(s.tables.counter)];
  if (p.no_of_parameters != callee.no_of_parameters) report_error(s, p.line_no, 6);
}

// Every other body line: a mnemonic and exactly one operand.
void record_instruction(MacroState& s, macro_def_table& node) {
  PassState& p = s.pass;
  p.token_2 = next_token(s);
  p.token_3 = next_token(s);
  if (!is_missing(p.token_3)) report_error(s, p.line_no, 7);
  if (is_missing(p.token_2)) report_error(s, p.line_no, 8);
  node.is_macro_or_label = kInstructionNode;
  node.parameter_index[0] = stored_operand(s.tables, p.token_2);
}

}  // namespace

void handle_definition_header(MacroState& s) {
  PassState& p = s.pass;
  if (p.macro_definitions == 0) report_error(s, p.line_no, 14);
  p.jump_to_pointer_in_mdt = 0;
  p.macro_def_mode = 1;
  p.first_line_of_macro_def = 1;
  begin_macro(s.tables);
  ++p.para_index;

  p.token_2 = next_token(s);
  if (is_missing(p.token_2)) report_error(s, p.line_no, 9);
  p.macro_name = p.token_2;
  int key_word_flag = check_for_keywords(s.tables, p.macro_name);
  int macro_already_defined = check_for_macro_def(s.tables, p.macro_name);
  if (key_word_flag == 1) report_error(s, p.line_no, 10);
  if (macro_already_defined == 1) report_error(s, p.line_no, 11);
  set_macro_name(s.tables, p.macro_name);

  // The formal parameters, up to the end of the line or a comment. A tenth
  // one is reported once; all are recorded.
  p.no_of_parameters = 0;
  for (std::string_view parameter = next_token(s); !is_missing(parameter);
       parameter = next_token(s)) {
    ++p.no_of_parameters;
    if (p.no_of_parameters == kMaxParameters + 1) report_error(s, p.line_no, 15);
    add_parameter(s.tables, parameter);
  }
  current_macro(s).no_of_parameters = static_cast<int>(p.no_of_parameters);
}

void handle_definition_line(MacroState& s) {
  PassState& p = s.pass;
  p.jump_to_pointer_in_mdt = 0;
  MDT_ENTRY temp = get_node(s.tables);
  if (p.first_line_of_macro_def == 1) {
    current_macro(s).pointer_to_mdt = temp;
    p.first_line_of_macro_def = 0;
  }
  if (equals_ignore_case(p.token_1, "macro")) report_error(s, p.line_no, 1);

  if (!p.token_1.empty() && p.token_1.back() == ':') {
    record_label(s, *temp);
  } else if (equals_ignore_case(p.token_1, "mend")) {
    record_mend(s, *temp);
  } else if (check_for_macro_def(s.tables, p.token_1) == 1) {
    record_call(s, *temp);
  } else {
    record_instruction(s, *temp);
  }
  temp->mneumonic = p.token_1;
  prepare_replay(*temp);
  p.temp_1->next = temp;
  p.temp_1 = temp;
}

}  // namespace m30
