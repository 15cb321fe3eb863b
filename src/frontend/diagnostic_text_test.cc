#include "diagnostic_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "dialogue_output.h"
#include "explanations.h"
#include "help_text.h"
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
  std::deque<ParameterStack> stacks;  // one for each diagnostic, which views it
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
  ParameterStack& stack = e.stacks.emplace_back();
  stack.push_frame(macro, 0, kNoNode, {});
  d.at.node = node;
  d.at.depth = stack.depth();
  d.at.stack = &stack;
}

// Every kind, with the fields the pass fills for it, and the forms a missing
// name or line takes.
std::vector<DiagnosticCase> diagnostic_cases() {
  std::vector<DiagnosticCase> cases;
  auto add = [&cases](Diagnostic d, std::string line) { cases.push_back({d, std::move(line)}); };
  Diagnostic d = make(K::nested_definition, 2);
  d.macro = "OUTER";
  add(d, "p.asm:2:1: error: nested macro definition inside 'OUTER' is not allowed [1]\n");
  d.macro = {};
  add(d, "p.asm:2:1: error: nested macro definition is not allowed [1]\n");

  d = make(K::label_not_parameter, 5);
  d.macro = "WAIT";
  d.name = "loop";
  add(d, "p.asm:5:1: error: label 'loop' in the body of 'WAIT' is not one of its parameters [2]\n");

  d = make(K::tokens_after_label, 7);
  d.name = "next";
  d.extra = "LOAD";
  add(d,
      "p.asm:7:1: error: label 'next' is followed by 'LOAD'; a label must stand alone on its line "
      "[3]\n");

  d = make(K::bad_mend_name, 9);
  d.macro = "INCR";
  d.name = "OTHER";
  add(d, "p.asm:9:1: error: 'mend' should name the macro 'INCR', not 'OTHER' [4]\n");
  d.name = {};
  add(d, "p.asm:9:1: error: 'mend' without the macro's name 'INCR' [4]\n");
  d.name = ";";  // "mend ; end of INCR": the comment is no name
  add(d, "p.asm:9:1: error: 'mend' without the macro's name 'INCR' [4]\n");
  d.macro = {};
  d.name = "X";
  add(d, "p.asm:9:1: error: 'mend' names 'X', but the macro being defined has no name [4]\n");

  d = make(K::tokens_after_mend, 4);
  d.macro = "INCR";
  d.extra = "now";
  add(d, "p.asm:4:1: error: extra text 'now' after the macro's name on the 'mend' line [5]\n");

  d = make(K::body_call_argument_count, 6);
  d.macro = "INCR";
  d.expected = 1;
  d.given = 2;
  add(d, "p.asm:6:1: error: INCR takes 1 argument, 2 given [6]\n");
  d.expected = 0;
  d.given = 1;
  add(d, "p.asm:6:1: error: INCR takes no arguments, 1 given [6]\n");

  d = make(K::second_operand, 3);
  d.macro = "COPY";
  d.name = "LOAD";
  d.extra = "y";
  add(d,
      "p.asm:3:1: error: 'LOAD' in the body of 'COPY' has an extra operand 'y'; a body instruction "
      "takes exactly one operand [7]\n");

  d = make(K::missing_operand, 3);
  d.macro = "FINISH";
  d.name = "STOP";
  add(d,
      "p.asm:3:1: error: 'STOP' in the body of 'FINISH' has no operand; a body instruction takes "
      "exactly one operand [8]\n");
  d.name = {};
  add(d,
      "p.asm:3:1: error: blank line in the body of 'FINISH'; write a comment line instead [8]\n");
  d.macro = {};
  add(d, "p.asm:3:1: error: blank line in a macro body; write a comment line instead [8]\n");

  add(make(K::missing_macro_name, 1), "p.asm:1:1: error: macro definition without a name [9]\n");

  d = make(K::keyword_as_macro_name, 1);
  d.macro = "load";
  d.name = "load";
  add(d, "p.asm:1:1: error: 'load' is a mnemonic of the machine and cannot name a macro [10]\n");

  d = make(K::macro_defined_twice, 12);
  d.macro = "Incr";
  d.earlier_line = 3;
  add(d, "p.asm:12:1: error: macro 'Incr' is already defined at line 3 [11]\n");
  d.earlier_line = 0;
  add(d, "p.asm:12:1: error: macro 'Incr' is already defined [11]\n");

  d = make(K::call_argument_count, 15);
  d.macro = "UPTO";
  d.expected = 3;
  d.given = 2;
  add(d, "p.asm:15:1: error: UPTO takes 3 arguments, 2 given [12]\n");

  d = make(K::label_placed_twice, 9);
  d.name = "done";
  d.earlier_line = 8;
  add(d, "p.asm:9:1: error: label 'done' is already placed at line 8 [13]\n");
  d.earlier_macro = "REPEAT";
  add(d,
      "p.asm:9:1: error: label 'done' is already placed by the expansion of 'REPEAT' at line 8 "
      "[13]\n");

  d = make(K::definition_after_code, 6);
  d.macro = "LATE";
  d.earlier_line = 5;
  add(d, "p.asm:6:1: error: macro 'LATE' is defined after '.code' at line 5 [14]\n");
  d.macro = {};
  add(d, "p.asm:6:1: error: macro definition after '.code' at line 5 [14]\n");

  d = make(K::too_many_parameters, 1);
  d.macro = "SUM";
  d.expected = 9;
  d.given = 10;
  add(d, "p.asm:1:1: error: macro 'SUM' has 10 parameters, more than the 9 allowed [15]\n");

  d = make(K::label_suffixes_used_up, 32);
  d.name = "loop";
  expanding(d, "WAIT", 2);
  // At the body line, then the call in the source.
  add(d,
      "p.asm:2:1: error: label 'loop' cannot be placed again: 'loop' and 'loopa' to 'loopz' are "
      "all taken [16]\n"
      "p.asm:32:1: note: in expansion of macro 'WAIT'\n");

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

// A message names the line of the file and the column of its token, from 1.
TEST(DiagnosticText, ColumnsCountFromOne) {
  Diagnostic d = make(K::call_argument_count, 5);
  d.at.token = {4, 8};
  d.macro = "INCR";
  d.expected = 1;
  d.given = 2;
  EXPECT_EQ(diagnostic_line("p.asm", d, expansions().tables),
            "p.asm:5:5: error: INCR takes 1 argument, 2 given [12]\n");
}

TEST(DiagnosticText, Warnings) {
  struct Case {
    Warning w;
    std::string line;
  };
  auto warning = [](WarningKind kind, long line, long column) {
    Warning w{};
    w.kind = kind;
    w.at.line = {.line_no = line, .physical_line = line};
    w.at.token = {column - 1, column};
    return w;
  };
  Warning split = warning(WarningKind::long_line, 12, 80);
  Warning comment = warning(WarningKind::comment_as_operand, 7, 6);
  comment.mnemonic = "STOP";
  comment.operand = ";";
  Warning glued = comment;
  glued.operand = ";halt";
  Warning open = warning(WarningKind::open_definition, 3, 7);
  open.macro = "INCR";
  Warning open_unnamed = open;
  open_unnamed.macro = {};
  Warning no_code = warning(WarningKind::missing_code, 40, 1);  // "FILE:", whatever the origin
  Warning unknown = warning(WarningKind::unknown_mnemonic, 4, 3);
  unknown.mnemonic = "INCRR";
  unknown.suggestion = "INCR";
  Warning unknown_alone = unknown;
  unknown_alone.suggestion = {};
  Warning like_label = unknown_alone;
  like_label.mnemonic = "X";
  like_label.operand = "DB";
  Warning early = warning(WarningKind::call_before_definition, 1, 3);
  early.macro = "INCR";
  early.earlier_line = 2;
  Warning dropped = warning(WarningKind::dropped_token, 8, 6);
  dropped.name = "5";
  Warning later = warning(WarningKind::later_macro, 3, 1);
  later.macro = "B";
  later.earlier_line = 7;
  later.expected = 2;
  later.given = 1;
  Warning clash = warning(WarningKind::suffix_clash, 9, 1);
  clash.name = "loopa";
  clash.macro = "LOOP";
  clash.earlier_line = 2;
  Warning twice = warning(WarningKind::duplicate_parameter, 1, 11);
  twice.macro = "M";
  twice.name = "X";
  Warning literal = warning(WarningKind::literal_reference, 2, 6);
  literal.macro = "M";
  literal.name = "#1";
  literal.expected = 1;
  const Case cases[] = {
      {split,
       "src/p.asm:12:80: warning: line longer than 78 characters: the 79-character read cuts it "
       "here, and the rest is read as a line of its own [-Wlong-line]\n"},
      {comment,
       "src/p.asm:7:6: warning: ';' starts a comment but is copied as the operand of 'STOP'; "
       "write the comment on a line of its own [-Wcomment-operand]\n"},
      {glued,
       "src/p.asm:7:6: warning: ';halt' starts a comment but is copied as the operand of 'STOP'; "
       "write the comment on a line of its own [-Wcomment-operand]\n"},
      {open,
       "src/p.asm:3:7: warning: definition of 'INCR' has no 'mend INCR' before the end of the "
       "source; every line after its header went into its body [-Wopen-definition]\n"},
      {open_unnamed,
       "src/p.asm:3:7: warning: definition has no 'mend' before the end of the source; every "
       "line after its header went into its body [-Wopen-definition]\n"},
      {no_code, "src/p.asm: warning: no '.code' line in the source [-Wmissing-code]\n"},
      {unknown,
       "src/p.asm:4:3: warning: unknown mnemonic 'INCRR': no mnemonic, no macro; did you mean "
       "'INCR'? [-Wunknown-mnemonic]\n"},
      {unknown_alone,
       "src/p.asm:4:3: warning: unknown mnemonic 'INCRR': no mnemonic, no macro "
       "[-Wunknown-mnemonic]\n"},
      {like_label,
       "src/p.asm:4:3: warning: unknown mnemonic 'X': no mnemonic, no macro; a label is written "
       "'X:' on a line of its own [-Wunknown-mnemonic]\n"},
      {early,
       "src/p.asm:1:3: warning: 'INCR' is defined at line 2, after this line; the line is copied "
       "as an instruction [-Wcall-before-definition]\n"},
      {dropped,
       "src/p.asm:8:6: warning: '5' is dropped: a line holds a mnemonic and one operand "
       "[-Wdropped-token]\n"},
      {later,
       "src/p.asm:3:1: warning: 'B' takes 2 arguments but gets 1 here: it is defined at line 7, "
       "after this body line, so the line was not checked as a call [-Wlater-macro]\n"},
      {clash,
       "src/p.asm:9:1: warning: label 'loopa', placed by 'LOOP', is placed already at line 2; "
       "its suffix makes a name that is taken [-Wsuffix-clash]\n"},
      {twice,
       "src/p.asm:1:11: warning: parameter 'X' of 'M' is given twice; the body's 'X' stands for "
       "the first [-Wduplicate-parameter]\n"},
      {literal,
       "src/p.asm:2:6: warning: '#1' in the body of 'M' stands for argument 1 of each call, not "
       "for the text '#1' [-Wliteral-reference]\n"},
  };
  std::set<WarningKind> kinds;
  for (const Case& c : cases) {
    EXPECT_EQ(warning_line("src/p.asm", c.w, expansions().tables), c.line);
    kinds.insert(c.w.kind);
  }
  EXPECT_EQ(kinds.size(), kWarningKinds);
  // Counted as errors: an error, tagged with the option that made it one.
  EXPECT_EQ(warning_line("p.asm", dropped, expansions().tables, true),
            "p.asm:8:6: error: '5' is dropped: a line holds a mnemonic and one operand "
            "[-Werror=dropped-token]\n");
}

// gcc's layout: the line under the message, with tabs expanded, and the
// caret under the token's first character, '~' under the rest; colour only
// when asked for.
TEST(DiagnosticText, CaretAndColour) {
  Message m{.severity = Severity::warning,
            .place = {.line = 6, .token = {9, 12}},
            .text = "dropped",
            .tag = "-Wdropped-token",
            .line_text = "\tLOAD\tx, \x01yy"};
  EXPECT_EQ(render("p.asm", m, {.caret = true}),
            "p.asm:6:10: warning: dropped [-Wdropped-token]\n"
            "    6 |         LOAD    x, ?yy\n"
            "      |                    ^~~\n");
  m.line_text = {};
  EXPECT_EQ(render("p.asm", m, {.caret = true}),
            "p.asm:6:10: warning: dropped [-Wdropped-token]\n");
  m.line_text = "X DB 5";
  m.place = {.line = 123456, .token = {5, 6}};
  EXPECT_EQ(render("p.asm", m, {.caret = true, .colour = true}),
            "\033[01m\033[Kp.asm:123456:6:\033[m\033[K \033[01;35m\033[Kwarning:\033[m\033[K "
            "dropped [\033[01;35m\033[K-Wdropped-token\033[m\033[K]\n"
            "123456 | X DB 5\n"
            "       |      \033[01;35m\033[K^\033[m\033[K\n");
  // A token past the text kept (of a very long line) gets its caret at the
  // end of what is shown.
  m.place = {.line = 2, .token = {9000, 9001}};
  EXPECT_EQ(render("p.asm", m, {.caret = true}),
            "p.asm:2:9001: warning: dropped [-Wdropped-token]\n"
            "    2 | X DB 5\n"
            "      |       ^\n");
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
  stack_full.at.line = {.line_no = 7, .physical_line = 6};
  stack_full.at.token = {2, 3};
  stack_full.macro = "R";
  FatalStop stack_full_unnamed = stack_full;
  stack_full_unnamed.macro.clear();
  FatalStop stack_empty = stop(FatalKind::stack_empty);
  stack_empty.at.line = {.line_no = 4, .physical_line = 4};
  FatalStop bytes = stop(FatalKind::expansion_too_large);
  bytes.at.line = {.line_no = 20, .physical_line = 20};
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
       "p.asm:6:3: error: calls nested too deep: calling 'R' would pass the 49 entries of the "
       "parameter stack [17]\n"},
      {stack_full_unnamed,
       "p.asm:6:3: error: calls nested too deep: the 49 entries of the parameter stack are full "
       "[17]\n"},
      {stack_empty, "p.asm:4:1: error: 'mend' outside any macro definition [18]\n"},
      {bytes,
       "p.asm:20:1: error: expansion of 'BIG' too large: the output would pass 1073741824 bytes "
       "[19]\n"},
      {plain_bytes, "p.asm:20:1: error: output too large: it would pass 1073741824 bytes [19]\n"},
      {nodes,
       "p.asm:20:1: error: expansion of 'BIG' too large: more than 268435456 lines replayed from "
       "macro bodies [19]\n"},
      {nodes_unnamed,
       "p.asm:20:1: error: expansion too large: more than 268435456 lines replayed from macro "
       "bodies [19]\n"},
      {no_bound, "p.asm:20:1: error: expansion of 'BIG' too large [19]\n"},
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
  EXPECT_EQ(explain_text(kLastExplained + 1), "");
}

// The stops the source causes are explained under their numbers, each
// starting with the dialogue's message of the stop; an example stops the
// pass with that stop on its last line, and its fix passes clean.
TEST(DiagnosticText, ExplanationsOfTheFatalStops) {
  struct Case {
    int number;
    FatalKind kind;
    const char* message;  // the dialogue's, without its blanks and line feeds
  };
  const Case cases[] = {{17, FatalKind::stack_full, "stackfull"},
                        {18, FatalKind::stack_empty, "stack empty"},
                        {19, FatalKind::expansion_too_large, "EXPANSION TOO LARGE..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(number_of(c.kind), c.number);
    std::string_view text = explain_text(c.number);
    EXPECT_EQ(text.substr(0, text.find('\n')), "[" + std::to_string(c.number) + "] " + c.message);
    std::vector<std::string> blocks = indented_blocks(text);
    if (blocks.empty()) continue;  // a runaway takes more than an example shows
    ASSERT_EQ(blocks.size(), 2u);
    MemoryConsole console;
    DialogueOutput output(console);
    MacroState state(output);
    MemorySource input(blocks[0]);
    long last_line = static_cast<long>(std::count(blocks[0].begin(), blocks[0].end(), '\n'));
    try {
      macro_process(state, input);
      ADD_FAILURE() << "no stop";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.kind, c.kind);
      EXPECT_EQ(stop.at.line.line_no, last_line);
    }
    EXPECT_EQ(pass_messages(blocks[1]), "");
  }
}

// The bound of stop 19 counts each line of the text with its CR LF line
// end, as aa.yy has it (the drivers' OutputBudget); its explanation says so.
TEST(DiagnosticText, TheExpansionBoundIsToldInTheBytesOfAaYy) {
  std::string_view text = explain_text(19);
  EXPECT_NE(text.find("CR LF"), std::string_view::npos) << text;
  EXPECT_EQ(text.find("line feeds"), std::string_view::npos) << text;
}

// Every text fits a terminal of 80 columns and ends its last line.
TEST(DiagnosticText, TextsFitEightyColumns) {
  std::vector<std::string_view> texts = {help_text(), version_text()};
  for (int n = kFirstExplained; n <= kLastExplained; ++n) texts.push_back(explain_text(n));
  for (std::size_t i = 0; i < kWarningKinds; ++i) {
    auto kind = static_cast<WarningKind>(i);
    texts.push_back(warning_explanation(kind));
    EXPECT_TRUE(texts.back().starts_with("[-W" + std::string(warning_name(kind)) + "] "))
        << texts.back();
  }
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
  // What the help shows of each option, and a line that uses it.
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> lines = {
      {"-o", {"-o", "x", "p"}},
      {"--output", {"--output=x", "p"}},
      {"-l", {"-l", "x", "p"}},
      {"--listing", {"--listing=x", "p"}},
      {"-w", {"-w", "p"}},
      {"--no-warnings", {"--no-warnings", "p"}},
      {"-Wno-NAME", {"-Wno-long-line", "p"}},
      {"-Wall", {"-Wall", "p"}},
      {"-Werror", {"-Werror", "p"}},
      {"-Werror=NAME", {"-Werror=long-line", "p"}},
      {"-Wno-error=NAME", {"-Wno-error=long-line", "p"}},
      {"-fdiagnostics-column-unit", {"-fdiagnostics-column-unit=byte", "p"}},
      {"-ftabstop", {"-ftabstop=4", "p"}},
      {"-fdiagnostics-format", {"-fdiagnostics-format=sarif", "p"}},
      {"-fno-diagnostics-show-caret", {"-fno-diagnostics-show-caret", "p"}},
      {"-fno-caret", {"-fno-caret", "p"}},
      {"--color", {"--color=never", "p"}},
      {"--explain", {"--explain=19"}},
      {"--explain", {"--explain=long-line"}},
      {"--help", {"--help"}},
      {"--version", {"--version"}},
      {"--lsp", {"--lsp"}},
  };
  for (const auto& [option, args] : lines) {
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
    EXPECT_TRUE(parse_command_line(args).ok()) << option;
  }
  // Every warning, by the name -W takes.
  for (std::string_view name : kWarningNames) {
    EXPECT_NE(help.find(std::string(name) + (name == kWarningNames.back() ? "." : ",")),
              std::string_view::npos)
        << name;
  }
  EXPECT_TRUE(help.starts_with("Usage: macro_30 [OPTION]... FILE\n"));
  // GNU's last lines: where to report bugs, and the home page.
  EXPECT_NE(help.find("\nReport bugs to: "), std::string_view::npos);
  EXPECT_TRUE(
      help.ends_with("\nmacro_30 home page: the section \"Reporting bugs\" of README.md\n"));
  EXPECT_TRUE(version_text().starts_with("macro_30 1.0\n"));
}

}  // namespace
}  // namespace m30
