#include "diagnostic_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "dialogue_output.h"
#include "macro_30.h"
#include "memory_platform.h"
#include "stack_30.h"

namespace m30 {
namespace {

using K = DiagnosticKind;

struct DiagnosticCase {
  Diagnostic d;
  std::string line;
};

Diagnostic make(K kind, long line_no) {
  Diagnostic d{};
  d.kind = kind;
  d.at.line = {.line_no = line_no, .physical_line = line_no};
  return d;
}

// The tables and stack of a pass in the middle of expansions, for
// diagnostics raised there.
struct Expansions {
  Tables tables;
  ParameterStack stack;
};
Expansions& expansions() {
  static Expansions e;
  return e;
}

// Raised while a call of macro `name` replays its body line recorded at
// body_line.
void expanding(Diagnostic& d, const char* name, long body_line) {
  Expansions& e = expansions();
  MNT& macro = begin_macro(e.tables, {.line_no = 1, .physical_line = 1});
  set_macro_name(e.tables, macro, name);
  NodeIndex node = get_node(e.tables, {.line_no = body_line, .physical_line = body_line});
  e.stack.push_frame(macro, 0, kNoNode, {});
  d.at.node = node;
  d.at.depth = e.stack.depth();
  d.at.stack = &e.stack;
}

// Every kind, with the fields the pass fills for it, and the forms a missing
// name or line takes.
std::vector<DiagnosticCase> diagnostic_cases() {
  std::vector<DiagnosticCase> cases;
  auto add = [&cases](Diagnostic d, std::string line) { cases.push_back({d, std::move(line)}); };
  Diagnostic d = make(K::nested_definition, 2);
  d.macro = "OUTER";
  add(d, "p.asm:2: error: nested macro definition inside 'OUTER' is not allowed [1]\n");
  d.macro = {};
  add(d, "p.asm:2: error: nested macro definition is not allowed [1]\n");

  d = make(K::label_not_parameter, 5);
  d.macro = "WAIT";
  d.name = "loop";
  add(d, "p.asm:5: error: label 'loop' in the body of 'WAIT' is not one of its parameters [2]\n");

  d = make(K::tokens_after_label, 7);
  d.name = "next";
  d.extra = "LOAD";
  add(d,
      "p.asm:7: error: label 'next' is followed by 'LOAD'; a label must stand alone on its line "
      "[3]\n");

  d = make(K::bad_mend_name, 9);
  d.macro = "INCR";
  d.name = "OTHER";
  add(d, "p.asm:9: error: 'mend' should name the macro 'INCR', not 'OTHER' [4]\n");
  d.name = {};
  add(d, "p.asm:9: error: 'mend' without the macro's name 'INCR' [4]\n");
  d.name = ";";  // "mend ; end of INCR": the comment is no name
  add(d, "p.asm:9: error: 'mend' without the macro's name 'INCR' [4]\n");
  d.macro = {};
  d.name = "X";
  add(d, "p.asm:9: error: 'mend' names 'X', but the macro being defined has no name [4]\n");

  d = make(K::tokens_after_mend, 4);
  d.macro = "INCR";
  d.extra = "now";
  add(d, "p.asm:4: error: extra text 'now' after the macro's name on the 'mend' line [5]\n");

  d = make(K::body_call_argument_count, 6);
  d.macro = "INCR";
  d.expected = 1;
  d.given = 2;
  add(d, "p.asm:6: error: INCR takes 1 argument, 2 given [6]\n");
  d.expected = 0;
  d.given = 1;
  add(d, "p.asm:6: error: INCR takes no arguments, 1 given [6]\n");

  d = make(K::second_operand, 3);
  d.macro = "COPY";
  d.name = "LOAD";
  d.extra = "y";
  add(d,
      "p.asm:3: error: 'LOAD' in the body of 'COPY' has an extra operand 'y'; a body instruction "
      "takes exactly one operand [7]\n");

  d = make(K::missing_operand, 3);
  d.macro = "FINISH";
  d.name = "STOP";
  add(d,
      "p.asm:3: error: 'STOP' in the body of 'FINISH' has no operand; a body instruction takes "
      "exactly one operand [8]\n");
  d.name = {};
  add(d, "p.asm:3: error: blank line in the body of 'FINISH'; write a comment line instead [8]\n");
  d.macro = {};
  add(d, "p.asm:3: error: blank line in a macro body; write a comment line instead [8]\n");

  add(make(K::missing_macro_name, 1), "p.asm:1: error: macro definition without a name [9]\n");

  d = make(K::keyword_as_macro_name, 1);
  d.macro = "load";
  d.name = "load";
  add(d, "p.asm:1: error: 'load' is a mnemonic of the machine and cannot name a macro [10]\n");

  d = make(K::macro_defined_twice, 12);
  d.macro = "Incr";
  d.earlier_line = 3;
  add(d, "p.asm:12: error: macro 'Incr' is already defined at line 3 [11]\n");
  d.earlier_line = 0;
  add(d, "p.asm:12: error: macro 'Incr' is already defined [11]\n");

  d = make(K::call_argument_count, 15);
  d.macro = "UPTO";
  d.expected = 3;
  d.given = 2;
  add(d, "p.asm:15: error: UPTO takes 3 arguments, 2 given [12]\n");

  d = make(K::label_placed_twice, 9);
  d.name = "done";
  d.earlier_line = 8;
  add(d, "p.asm:9: error: label 'done' is already placed at line 8 [13]\n");
  d.earlier_macro = "REPEAT";
  add(d,
      "p.asm:9: error: label 'done' is already placed by the expansion of 'REPEAT' at line 8 "
      "[13]\n");

  d = make(K::definition_after_code, 6);
  d.macro = "LATE";
  d.earlier_line = 5;
  add(d, "p.asm:6: error: macro 'LATE' is defined after '.code' at line 5 [14]\n");
  d.macro = {};
  add(d, "p.asm:6: error: macro definition after '.code' at line 5 [14]\n");

  d = make(K::too_many_parameters, 1);
  d.macro = "SUM";
  d.expected = 9;
  d.given = 10;
  add(d, "p.asm:1: error: macro 'SUM' has 10 parameters, more than the 9 allowed [15]\n");

  d = make(K::label_suffixes_used_up, 32);
  d.name = "loop";
  expanding(d, "WAIT", 2);
  add(d,
      "p.asm:32: error: label 'loop' cannot be placed again: 'loop' and 'loopa' to 'loopz' are "
      "all taken [16]\n"
      "p.asm:2: note: in expansion of macro 'WAIT'\n");

  // A line that is not known is left out, in the note too.
  d = make(K::call_argument_count, 0);
  d.macro = "M";
  d.expected = 2;
  d.given = 0;
  expanding(d, "OUTER", 0);
  add(d,
      "p.asm: error: M takes 2 arguments, 0 given [12]\n"
      "p.asm: note: in expansion of macro 'OUTER'\n");
  return cases;
}

TEST(DiagnosticText, EveryKindAsAnEditorLine) {
  std::set<int> kinds;
  for (const DiagnosticCase& c : diagnostic_cases()) {
    EXPECT_EQ(diagnostic_line("p.asm", c.d, expansions().tables), c.line);
    kinds.insert(number_of(c.d.kind));
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kLastDiagnostic - kFirstDiagnostic + 1));
}

TEST(DiagnosticText, Warnings) {
  struct Case {
    Warning w;
    std::string line;
  };
  auto warning = [](WarningKind kind, long line_no) {
    Warning w{};
    w.kind = kind;
    w.line_no = line_no;
    return w;
  };
  Warning split = warning(WarningKind::line_split, 12);
  Warning comment = warning(WarningKind::comment_as_operand, 7);
  comment.mnemonic = "STOP";
  comment.operand = ";";
  Warning glued = comment;
  glued.operand = ";halt";
  Warning open = warning(WarningKind::definition_open_at_end, 3);
  open.macro = "INCR";
  Warning open_unnamed = open;
  open_unnamed.macro = {};
  Warning no_code =
      warning(WarningKind::no_code_line, 40);  // the line form is "FILE:", whatever the pass gives
  const Case cases[] = {
      {split,
       "src/p.asm:12: warning: line longer than 78 characters is cut after 79; the rest is read "
       "as line 13\n"},
      {comment,
       "src/p.asm:7: warning: ';' starts a comment but is copied as the operand of 'STOP'; write "
       "the comment on a line of its own\n"},
      {glued,
       "src/p.asm:7: warning: ';halt' starts a comment but is copied as the operand of 'STOP'; "
       "write the comment on a line of its own\n"},
      {open,
       "src/p.asm:3: warning: definition of 'INCR' has no 'mend INCR' before the end of the "
       "source; every line after its header went into its body\n"},
      {open_unnamed,
       "src/p.asm:3: warning: definition has no 'mend' before the end of the source; every line "
       "after its header went into its body\n"},
      {no_code, "src/p.asm: warning: no '.code' line in the source\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(warning_line("src/p.asm", c.w), c.line);
}

TEST(DiagnosticText, FatalStops) {
  struct Case {
    FatalStop stop;
    std::string line;
  };
  auto stop = [](FatalKind kind) {
    FatalStop s{};
    s.kind = kind;
    return s;
  };
  FatalStop missing = stop(FatalKind::open_error);
  missing.path = "prog.asm";
  missing.reason = "No such file or directory";
  FatalStop unread = stop(FatalKind::open_error);  // a read error of the source
  unread.reason = "Is a directory";
  FatalStop no_reason = stop(FatalKind::open_error);
  no_reason.path = "x.asm";
  FatalStop empty_name = stop(FatalKind::write_error);
  empty_name.path = "";
  empty_name.reason = "No such file or directory";
  FatalStop full_disk = stop(FatalKind::write_error);
  full_disk.path = "out/aa.yy";
  full_disk.reason = "No space left on device";
  FatalStop unwritable = stop(FatalKind::write_error);
  unwritable.path = "aa.yy";
  FatalStop stack_full = stop(FatalKind::stack_full);
  stack_full.line_no = 6;
  stack_full.macro = "R";
  FatalStop stack_full_unnamed = stack_full;
  stack_full_unnamed.macro.clear();
  FatalStop stack_empty = stop(FatalKind::stack_empty);
  stack_empty.line_no = 4;
  FatalStop bytes = stop(FatalKind::expansion_too_large);
  bytes.line_no = 20;
  bytes.macro = "BIG";
  bytes.bound = Bound::output_bytes;
  bytes.limit = std::uint64_t{1} << 30;
  FatalStop plain_bytes = bytes;
  plain_bytes.macro.clear();
  FatalStop nodes = bytes;
  nodes.bound = Bound::nodes_taken;
  nodes.limit = std::uint64_t{1} << 28;
  FatalStop nodes_unnamed = nodes;
  nodes_unnamed.macro.clear();
  FatalStop no_bound = bytes;
  no_bound.bound = Bound::none;
  const Case cases[] = {
      {missing, "macro_30: prog.asm: No such file or directory\n"},
      {unread, "macro_30: p.asm: Is a directory\n"},
      {no_reason, "macro_30: x.asm: cannot be opened or read\n"},
      {empty_name, "macro_30: '': No such file or directory\n"},
      {full_disk, "macro_30: out/aa.yy: No space left on device\n"},
      {unwritable, "macro_30: aa.yy: cannot be written\n"},
      {stop(FatalKind::memory), "macro_30: out of memory\n"},
      {stack_full,
       "p.asm:6: error: calls nested too deep: calling 'R' would pass the 49 entries of the "
       "parameter stack\n"},
      {stack_full_unnamed,
       "p.asm:6: error: calls nested too deep: the 49 entries of the parameter stack are full\n"},
      {stack_empty, "p.asm:4: error: 'mend' outside any macro definition\n"},
      {bytes,
       "p.asm:20: error: expansion of 'BIG' too large: the output would pass 1073741824 bytes\n"},
      {plain_bytes, "p.asm:20: error: output too large: it would pass 1073741824 bytes\n"},
      {nodes,
       "p.asm:20: error: expansion of 'BIG' too large: more than 268435456 lines replayed from "
       "macro bodies\n"},
      {nodes_unnamed,
       "p.asm:20: error: expansion too large: more than 268435456 lines replayed from macro "
       "bodies\n"},
      {no_bound, "p.asm:20: error: expansion of 'BIG' too large\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatal_line("p.asm", c.stop), c.line);
  // The sentence states the stack's real capacity.
  EXPECT_NE(fatal_line("p", stack_full).find(std::to_string(ParameterStack::kMaxEntries)),
            std::string::npos);
}

// The lines of text indented by four blanks, block by block, without the indent.
std::vector<std::string> indented_blocks(std::string_view text) {
  std::vector<std::string> blocks;
  bool in_block = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    bool indented = line.starts_with("    ");
    if (indented && !in_block) blocks.emplace_back();
    if (indented) blocks.back().append(line.substr(4)).push_back('\n');
    in_block = indented;
  }
  return blocks;
}

// What the dialogue's pass prints for a source: its diagnostics, and the
// code segment message.
std::string pass_messages(const std::string& source) {
  MemoryConsole console;
  DialogueOutput output(console);
  MacroState state(output);
  MemorySource input(source);
  macro_process(state, input);
  return console.printed;
}

// The example of each explanation raises its diagnostic, and only that one,
// on its last line; the fixed example passes clean. The first line names the
// dialogue's message.
TEST(DiagnosticText, ExplanationsMatchThePass) {
  for (int n = kFirstDiagnostic; n <= kLastDiagnostic; ++n) {
    SCOPED_TRACE(n);
    std::string_view text = explain_text(n);
    std::string message = error_message(0, n).substr(std::string_view("\nError (000) :- ").size());
    while (message.front() == ' ') message.erase(0, 1);
    while (message.back() == ' ') message.pop_back();
    EXPECT_EQ(text.substr(0, text.find('\n')), "[" + std::to_string(n) + "] " + message);

    std::vector<std::string> blocks = indented_blocks(text);
    ASSERT_EQ(blocks.size(), n == 16 ? 1u : 2u);
    std::string example = blocks[0];
    if (n == 16) {
      // "the last line, written 28 times"
      std::string last = example.substr(example.rfind('\n', example.size() - 2) + 1);
      for (int i = 1; i < 28; ++i) example += last;
    }
    long last_line = static_cast<long>(std::count(example.begin(), example.end(), '\n'));
    std::string printed = pass_messages(example);
    std::string expected = error_message(last_line, n);
    EXPECT_EQ(printed.substr(0, printed.find("\n code seg not encountered")), expected);
    if (blocks.size() > 1) {
      EXPECT_EQ(pass_messages(blocks[1]), "");
    }
  }
  EXPECT_EQ(explain_text(0), "");
  EXPECT_EQ(explain_text(17), "");
}

// Every text fits a terminal of 80 columns and ends its last line.
TEST(DiagnosticText, TextsFitEightyColumns) {
  std::vector<std::string_view> texts = {help_text(), version_text()};
  for (int n = kFirstDiagnostic; n <= kLastDiagnostic; ++n) texts.push_back(explain_text(n));
  for (std::string_view text : texts) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

// The help names every option, and each one it names is one the parser takes.
TEST(DiagnosticText, HelpListsTheOptionsTheParserTakes) {
  std::string_view help = help_text();
  const std::vector<std::vector<std::string_view>> lines = {
      {"-o", "x", "p"},     {"--output=x", "p"}, {"-l", "x", "p"},
      {"--listing=x", "p"}, {"-w", "p"},         {"--no-warnings", "p"},
      {"--explain=1"},      {"--help"},          {"--version"},
      {"--lsp"},
  };
  for (const auto& args : lines) {
    std::string_view option = args[0].substr(0, args[0].find('='));
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
    EXPECT_TRUE(parse_command_line(args).ok()) << option;
  }
  EXPECT_TRUE(help.starts_with("Usage: macro_30 [OPTION]... FILE\n"));
  EXPECT_TRUE(version_text().starts_with("macro_30 1.0\n"));
}

}  // namespace
}  // namespace m30
