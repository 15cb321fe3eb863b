// Macro definitions: the header line "macro NAME P1 P2 ..." and every line of
// the body up to the closing "mend NAME". The header fills a macro name table
// entry; each body line becomes one node of the definition table, classified
// and with formal parameters replaced by positional references. Nothing of a
// definition reaches the output text.

#include <array>
#include <string>

#include "case_fold.h"
#include "handlers.h"
#include "macro_30.h"

namespace m30 {

namespace {

// A macro takes at most nine formal parameters: a positional reference is
// "#" and one decimal digit.
constexpr int kMaxParameters = 9;

// "#n" for formal parameter n; a parameter past the ninth gets the decimal
// digits of its position, which replay reads as its first digit only.
std::string positional_reference(int n) {
  std::string reference(1, '#');
  reference += std::to_string(n);
  return reference;
}

// The operand as stored in a node: its positional reference when it names a
// formal parameter of the macro being defined, else the text as written.
// scratch holds the reference's text while the view is in use.
std::string_view stored_operand(const Tables& t, std::string_view operand, std::string* scratch) {
  int position = search_mnt_for_positional_index(t, operand);
  if (position == 0) return operand;
  *scratch = positional_reference(position);
  return *scratch;
}

// A diagnostic of the definition being read, about the token of its line.
Diagnostic raised(MacroState& s, const Line& line, DiagnosticKind kind, std::string_view token) {
  Diagnostic d{.kind = kind, .at = token_at(line, token)};
  if (s.pass.open_definition != nullptr) d.macro = macro_name(s.tables, *s.pass.open_definition);
  return d;
}

// Where the token starts in the line as read, below 79 (see origin.h).
std::uint8_t column_in(const Line& line, std::string_view token) {
  return static_cast<std::uint8_t>(token.data() - line.temp_line_buffer.data());
}

// 'NAME:' in a body: the label must be a formal parameter; nothing may follow it.
void record_label(MacroState& s, Line& line, macro_def_table& node) {
  std::string_view label = line.token_1.substr(0, line.token_1.size() - 1);
  std::string reference;
  int position = search_mnt_for_positional_index(s.tables, label);
  if (position != 0) {
    reference = positional_reference(position);
  } else {
    Diagnostic d = raised(s, line, DiagnosticKind::label_not_parameter, line.token_1);
    d.name = label;
    report_error(s, d);
  }
  std::string_view after = next_token(line);
  if (!is_missing(after)) {
    Diagnostic d = raised(s, line, DiagnosticKind::tokens_after_label, after);
    d.name = label;
    d.extra = after;
    report_error(s, d);
  }
  std::array<std::string_view, 1> operand = {reference};
  set_node_texts(s.tables, node, NodeKind::label, label, operand);
}

// 'mend NAME': closes the open definition, whatever name it gives.
void record_mend(MacroState& s, Line& line, macro_def_table& node) {
  PassState& p = s.pass;
  MNT& macro = *p.open_definition;
  std::string_view name = next_token(line);
  std::string_view after = next_token(line);
  TextId closing_name = kEmptyText;
  if (equals_ignore_case(name, macro_name(s.tables, macro))) {
    closing_name = macro.name;
  } else {
    bool missing = is_missing(name);
    Diagnostic d = raised(s, line, DiagnosticKind::bad_mend_name, missing ? line.token_1 : name);
    d.name = missing ? std::string_view() : name;
    report_error(s, d);
  }
  if (!is_missing(after)) {
    Diagnostic d = raised(s, line, DiagnosticKind::tokens_after_mend, after);
    d.extra = after;
    report_error(s, d);
  }
  std::array<TextId, 1> operand = {closing_name};
  set_node_texts(s.tables, node, NodeKind::mend, line.token_1, operand);
  p.open_definition = nullptr;
}

// A call of a macro defined before this one. Every argument is kept, as a
// positional reference or as literal text.
void record_call(MacroState& s, Line& line, macro_def_table& node, const MNT& callee) {
  PassState& p = s.pass;
  // The references' texts are made first, so the views into them stay put.
  std::vector<std::string>& references = p.references;
  std::vector<std::string_view>& operands = p.tokens_seen;
  operands.clear();
  for (std::string_view argument = next_token(line); !is_missing(argument);
       argument = next_token(line)) {
    operands.push_back(argument);
  }
  references.resize(operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) {
    operands[i] = stored_operand(s.tables, operands[i], &references[i]);
  }
  long given = static_cast<long>(operands.size());
  if (operands.empty()) operands.emplace_back();  // slot 0 always exists
  set_node_texts(s.tables, node, NodeKind::call, line.token_1, operands);
  if (given != callee.no_of_parameters) {
    Diagnostic d = raised(s, line, DiagnosticKind::body_call_argument_count, line.token_1);
    d.macro = macro_name(s.tables, callee);
    d.expected = callee.no_of_parameters;
    d.given = given;
    report_error(s, d);
  }
}

// Every other body line: a mnemonic and exactly one operand.
void record_instruction(MacroState& s, Line& line, macro_def_table& node) {
  std::string_view operand = next_token(line);
  std::string_view second = next_token(line);
  if (!is_missing(second)) {
    Diagnostic d = raised(s, line, DiagnosticKind::second_operand, second);
    d.name = line.token_1;
    d.extra = second;
    report_error(s, d);
  }
  if (is_missing(operand)) {
    Diagnostic d = raised(s, line, DiagnosticKind::missing_operand, line.token_1);
    d.name = line.token_1;
    report_error(s, d);
  }
  std::string reference;
  std::array<std::string_view, 1> stored = {stored_operand(s.tables, operand, &reference)};
  set_node_texts(s.tables, node, NodeKind::instruction, line.token_1, stored);
}

}  // namespace

void handle_definition_header(MacroState& s, Line& line) {
  PassState& p = s.pass;
  Tables& t = s.tables;
  std::string_view name = next_token(line);
  if (p.code_seg) {
    report_error(s, {.kind = DiagnosticKind::definition_after_code,
                     .at = token_at(line, line.token_1),
                     .macro = name,
                     .earlier_line = p.code_line.physical_line});
  }
  MNT& macro = begin_macro(t, p.line);
  p.open_definition = &macro;

  if (is_missing(name)) {
    report_error(s,
                 {.kind = DiagnosticKind::missing_macro_name, .at = token_at(line, line.token_1)});
  } else {
    macro.name_column = column_in(line, name);
  }
  // Both may be raised for one header; neither stops the definition.
  bool key_word_flag = check_for_keywords(name);
  const MNT* macro_already_defined = check_for_macro_def(t, name);
  if (key_word_flag) {
    report_error(
        s,
        {.kind = DiagnosticKind::keyword_as_macro_name, .at = token_at(line, name), .name = name});
  }
  if (macro_already_defined != nullptr) {
    report_error(s, {.kind = DiagnosticKind::macro_defined_twice,
                     .at = token_at(line, name),
                     .macro = name,
                     .earlier_line = place_of(t, *macro_already_defined).physical_line});
  }
  set_macro_name(t, macro, name);

  // The formal parameters, up to the end of the line or a comment. More than
  // nine are reported once; all are recorded.
  std::vector<std::string_view>& parameters = p.tokens_seen;
  parameters.clear();
  for (std::string_view parameter = next_token(line); !is_missing(parameter);
       parameter = next_token(line)) {
    parameters.push_back(parameter);
  }
  if (parameters.size() > kMaxParameters) {
    report_error(s, {.kind = DiagnosticKind::too_many_parameters,
                     .at = token_at(line, parameters[kMaxParameters]),
                     .macro = macro_name(t, macro),
                     .expected = kMaxParameters,
                     .given = static_cast<long>(parameters.size())});
  }
  set_parameters(t, macro, parameters);
  count_tables(s);
  if (s.out.traced()) s.out.definition_header(token_at(line, name), macro);
}

void handle_definition_line(MacroState& s, Line& line) {
  PassState& p = s.pass;
  MNT& macro = *p.open_definition;
  NodeIndex number = get_node(s.tables, p.line);
  macro_def_table& node = node_at(s.tables, number);
  node.token_column = column_in(line, line.token_1);
  if (macro.pointer_to_mdt == kNoNode) macro.pointer_to_mdt = number;
  if (equals_ignore_case(line.token_1, "macro")) {
    report_error(s, raised(s, line, DiagnosticKind::nested_definition, line.token_1));
  }

  if (!line.token_1.empty() && line.token_1.back() == ':') {
    record_label(s, line, node);
  } else if (equals_ignore_case(line.token_1, "mend")) {
    record_mend(s, line, node);
  } else if (const MNT* callee = check_for_macro_def(s.tables, line.token_1); callee != nullptr) {
    record_call(s, line, node, *callee);
  } else {
    record_instruction(s, line, node);
  }
  count_tables(s);
  if (s.out.traced()) {
    s.out.definition_line(token_at(line, line.token_1), macro, node, number);
  }
}

}  // namespace m30
