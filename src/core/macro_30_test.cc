// The pass on in-memory input: what the definitions record, and what the
// expansions leave in the output text and on the stack.

#include "macro_30.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "error_30.h"
#include "fatal.h"
#include "memory_output.h"
#include "memory_source.h"

namespace m30 {
namespace {

// The whole output text, and the dialogue's messages: each diagnostic in the
// catalogue's words, and the note for a source without ".code". Like the
// dialogue, it counts the messages it keeps against the pass's bound.
class TextAndMessages : public MemoryOutput {
 public:
  explicit TextAndMessages(OutputBudget& budget) : budget_(budget) {}

  void diagnostic(const Diagnostic& d) override {
    MemoryOutput::diagnostic(d);
    std::string message = error_message(d.at.line.line_no, number_of(d.kind));
    budget_.count(message.size());
    printed += message;
  }
  void end_of_source(const SourceEnd& e) override {
    MemoryOutput::end_of_source(e);
    if (!e.code_seen) printed += "\n code seg not encountered";
  }

  std::string printed;

 private:
  OutputBudget& budget_;
};

struct PassRun {
  explicit PassRun(const std::string& source, Limits limits = {})
      : budget(limits.max_output_bytes),
        output(budget),
        state(output, PassOptions{.limits = limits, .budget = &budget}) {
    MemorySource input(source);
    try {
      macro_process(state, input);
    } catch (const FatalStop& s) {
      stop = s;
      stopped = true;
    }
  }
  std::string text() const { return output.text; }
  const std::string& printed() const { return output.printed; }

  OutputBudget budget;
  TextAndMessages output;
  MacroState state;
  bool stopped = false;
  FatalStop stop{FatalKind::memory};
};

// A node as (mnemonic, kind, operand slots); kinds by number: instruction 0,
// call 1, label 2, mend 3.
struct Node {
  std::string mneumonic;
  int kind;
  std::vector<std::string_view> slots;
  bool operator==(const Node&) const = default;
};

void PrintTo(const Node& n, std::ostream* os) {
  *os << "(" << n.mneumonic << ", " << n.kind;
  for (const auto& slot : n.slots) *os << ", '" << slot << "'";
  *os << ")";
}

// The texts of a run of slots.
std::vector<std::string_view> texts_of(const Tables& t, std::span<const TextId> ids) {
  std::vector<std::string_view> texts;
  for (TextId id : ids) texts.push_back(t.text(id));
  return texts;
}

// The body nodes of mnt_entry[i], up to and including its "mend" node.
std::vector<Node> body_of(const MacroState& s, std::size_t i) {
  const Tables& t = s.tables;
  std::vector<Node> nodes;
  for (NodeIndex n = t.mnt_entry[i].pointer_to_mdt; n != kNoNode; n = next_node(t, n)) {
    const macro_def_table& node = node_at(t, n);
    nodes.push_back({std::string(mneumonic(t, node)), static_cast<int>(node.kind),
                     texts_of(t, operand_slots(t, node))});
    if (node.kind == NodeKind::mend) break;
  }
  return nodes;
}

const char* kIncr = "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n";

TEST(Definitions, RecordNodesWithPositionalReferences) {
  PassRun run(std::string(kIncr) + "macro TWICE A L\nL:\nINCR A\nJMP L\nMEND twice\n");
  const Tables& t = run.state.tables;
  EXPECT_EQ(run.printed(), "\n code seg not encountered");
  ASSERT_EQ(t.mnt_index, 2);
  EXPECT_EQ(macro_name(t, t.mnt_entry[1]), "INCR");
  EXPECT_EQ(t.mnt_entry[1].no_of_parameters, 1);
  EXPECT_EQ(texts_of(t, parameters(t, t.mnt_entry[1])), (std::vector<std::string_view>{"X"}));
  EXPECT_EQ(t.mnt_entry[1].line_no, 1u);
  EXPECT_EQ(t.mnt_entry[2].line_no, 6u);
  EXPECT_EQ(
      body_of(run.state, 1),
      (std::vector<Node>{
          {"LOAD", 0, {"#1"}}, {"ADD", 0, {"ONE"}}, {"STORE", 0, {"#1"}}, {"mend", 3, {"INCR"}}}));
  EXPECT_EQ(
      body_of(run.state, 2),
      (std::vector<Node>{
          {"L", 2, {"#2"}}, {"INCR", 1, {"#1"}}, {"JMP", 0, {"#2"}}, {"MEND", 3, {"TWICE"}}}));
  // The bodies follow each other in the table, after its head.
  EXPECT_EQ(t.mnt_entry[1].pointer_to_mdt, 1u);
  EXPECT_EQ(t.mnt_entry[2].pointer_to_mdt, 5u);
  EXPECT_EQ(node_at(t, 5).line_no, 7u);
  EXPECT_EQ(run.text(), " ");
}

TEST(Definitions, RecordedCallsKeepEveryArgument) {
  PassRun run("macro SIX A B C D E F\nmend SIX\nmacro M P\nSIX P 1 2 3 4 #9 ; more\nmend M\n");
  EXPECT_EQ(body_of(run.state, 2),
            (std::vector<Node>{{"SIX", 1, {"#1", "1", "2", "3", "4", "#9"}}, {"mend", 3, {"M"}}}));
}

TEST(Definitions, EmptyBodyAndDiagnosticsStillRecord) {
  PassRun run("macro E\nmend E\nmacro\nSTOP\nmend X\n");
  EXPECT_EQ(body_of(run.state, 1), (std::vector<Node>{{"mend", 3, {"E"}}}));
  // No name (9), an instruction without operand (8), the wrong name closing it (4).
  EXPECT_EQ(body_of(run.state, 2), (std::vector<Node>{{"STOP", 0, {""}}, {"mend", 3, {""}}}));
  EXPECT_EQ(run.state.error_flag, 1);
}

TEST(Expansion, SelfReferenceRecursesToTheFullStack) {
  PassRun run("macro R X\nLOAD X\nR X\nmend R\n.code\nR A\n");
  ASSERT_TRUE(run.stopped);
  EXPECT_EQ(run.stop.kind, FatalKind::stack_full);
  EXPECT_EQ(run.stop.macro, "R");
  // Where the pass stood: the call in the source, and the body line of the
  // call that did not fit, one call deep in R's own expansion.
  EXPECT_EQ(run.stop.at.line.line_no, 6);
  EXPECT_EQ(run.stop.at.node, 2u);
  EXPECT_EQ(run.stop.at.depth, 16);
  EXPECT_EQ(run.stop.callee, &run.state.tables.mnt_entry[1]);
  std::string expected = " .code\t\t\n";
  for (int i = 0; i < 16; ++i) expected += "LOAD\t\tA\n";
  EXPECT_EQ(run.text(), expected);
}

TEST(Expansion, FramesAreRemovedAndTheStackIsEmptyAfterThePass) {
  PassRun run(std::string(kIncr) +
              "macro TWICE A\nINCR A\nINCR A\nmend TWICE\n.code\nTWICE V\nINCR\nINCR A B\nSTOP\n");
  EXPECT_FALSE(run.stopped);
  EXPECT_TRUE(run.state.stack.stack_empty());
  // After diagnostic 12 the frame holds what was written: none, or two.
  EXPECT_EQ(run.text(),
            " .code\t\t\n"
            "LOAD\t\tV\nADD\t\tONE\nSTORE\t\tV\nLOAD\t\tV\nADD\t\tONE\nSTORE\t\tV\n"
            "LOAD\t\t#1\nADD\t\tONE\nSTORE\t\t#1\n"
            "LOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\n"
            "STOP\t\t\n");
  EXPECT_EQ(run.printed(),
            "\nError (012) :- Illegal no of parameters for call to macro."
            "\nError (013) :- Illegal no of parameters for call to macro.");
}

// A body of plain instruction lines goes out in one go; once a later macro
// takes the name of one of its mnemonics, that line is a call instead.
TEST(Expansion, PlainBodyTurnsIntoACallOnceAMnemonicNamesAMacro) {
  PassRun run(
      "macro A X\nFOO X\nSTORE X\nmend A\nA V1\n"
      "macro FOO Y\nLOAD Y\nADD Y\nmend FOO\nA V2\nA\n.code\n");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.text(),
            " FOO\t\tV1\nSTORE\t\tV1\n"
            "LOAD\t\tV2\nADD\t\tV2\nSTORE\t\tV2\n"
            "LOAD\t\t#1\nADD\t\t#1\nSTORE\t\t#1\n"
            ".code\t\t\n");
  EXPECT_TRUE(run.state.stack.stack_empty());
}

// A name met on a source line before any macro has it is a plain line; once
// a macro takes the name, in whatever case, the same line is a call. (FXO
// shares FOO's length and end letters, so FOO is looked up from the start.)
TEST(Expansion, ASourceLineBecomesACallOnceItsNameIsDefined) {
  PassRun run(
      "macro FXO W\nmend FXO\nFOO V1\nmacro FOO Y\nLOAD Y\nmend FOO\nFOO V2\nfoo V3\n"
      "macro FOO2 Z\nSTORE Z\nmend FOO2\nFOO2 V4\nFOO V5\n.code\n");
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.text(),
            " FOO\t\tV1\nLOAD\t\tV2\nLOAD\t\tV3\nSTORE\t\tV4\nLOAD\t\tV5\n"
            ".code\t\t\n");
}

TEST(Expansion, RunawayBounds) {
  PassRun replay("macro E\nmend E\nmacro F\nE\nE\nE\nE\nmend F\n.code\nF\nF\nF\n", {1 << 20, 20});
  EXPECT_TRUE(replay.stopped);
  EXPECT_EQ(replay.stop.kind, FatalKind::expansion_too_large);
  EXPECT_EQ(replay.stop.bound, Bound::nodes_taken);

  std::string calls;
  for (int i = 0; i < 200; ++i) calls += "INCR A\n";
  PassRun output(std::string(kIncr) + ".code\n" + calls, {4096, 1 << 20});
  EXPECT_TRUE(output.stopped);
  EXPECT_EQ(output.stop.kind, FatalKind::expansion_too_large);
  EXPECT_EQ(output.stop.bound, Bound::output_bytes);
  EXPECT_EQ(output.stop.macro, "INCR");
}

// Once the 26 suffixes of a name are used, a further placement takes no new
// label entry, and what the pass makes (diagnostics included) counts against
// the bound.
TEST(Expansion, UsedUpLabelsTakeNoEntryAndCountAgainstTheBound) {
  std::string source = "macro R L\nL:\nmend R\n.code\n";
  for (int i = 0; i < 100; ++i) source += "R X\n";
  PassRun run(source);
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.state.tables.no_of_labels, 1 + 27);  // X, Xa .. Xz
  EXPECT_EQ(std::count(run.printed().begin(), run.printed().end(), '\n'), 73);

  PassRun bounded(source, {.max_output_bytes = 2000});
  EXPECT_TRUE(bounded.stopped);
  EXPECT_EQ(bounded.stop.kind, FatalKind::expansion_too_large);
  EXPECT_EQ(bounded.stop.bound, Bound::output_bytes);
}

// What the tables take counts against the bound, however it is made: long
// definitions with no call, labels written in the program, labels placed by
// expansions. Each source below makes about 4 MB of tables and little text;
// under a bound of 1 MiB each stops, and what the tables hold then is within
// the bound and what one more line can add.
TEST(Expansion, TablesCountAgainstTheBoundAtWhatTheyHold) {
  // head, then n lines "<before>I<after>" for I = 0, 1, ...
  auto numbered = [](const std::string& head, const std::string& before, const std::string& after,
                     int n) {
    std::string source = head;
    for (int i = 0; i < n; ++i) source += before + std::to_string(i) + after + "\n";
    return source;
  };
  const struct {
    const char* what;
    std::string source;
  } cases[] = {
      {"a long definition", numbered("macro M P\n", "LOAD X", "", 100000)},
      {"program labels", numbered(".code\n", "L", ":", 60000)},
      {"labels placed by expansions", numbered("macro M P\nP:\nmend M\n.code\n", "M L", "", 60000)},
  };
  constexpr std::uint64_t kBound = std::uint64_t{1} << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PassRun run(c.source, {.max_output_bytes = kBound});
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.stop.kind, FatalKind::expansion_too_large);
    EXPECT_EQ(run.stop.bound, Bound::output_bytes);
    EXPECT_LE(bytes_held(run.state.tables), kBound + kLargePage);
  }
}

TEST(Pass, LineNumbersDoNotWrap) {
  PassRun run(".code\n" + std::string(40000, '\n') + "A:\nA:\n");
  EXPECT_EQ(run.printed(), "\nError (40003) :- Reoccurance of label ");
}

// Records every event the pass hands over, one line each: what it is, the
// source line, what it holds and, for a line replayed from a body, where it
// comes from: the node and each call, innermost first, with the node that
// made it or "source" for the outermost.
class RecordingOutput : public PassOutput {
 public:
  RecordingOutput() : PassOutput(true) {}
  void instruction_line(const Origin& at, std::string_view m, std::string_view o) override {
    log("line", at, std::string(m) + " " + std::string(o));
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override {
    log("label", at,
        std::string(placed) + " as " + std::string(passed) + " entry " + std::to_string(entry));
  }
  void diagnostic(const Diagnostic& d) override {
    std::string what = std::to_string(number_of(d.kind));
    auto add = [&what](const char* field, std::string_view value) {
      if (!value.empty()) what += std::string(" ") + field + "=" + std::string(value);
    };
    add("macro", d.macro);
    add("name", d.name);
    add("extra", d.extra);
    if (d.expected != 0 || d.given != 0) {
      what += " counts=" + std::to_string(d.expected) + "/" + std::to_string(d.given);
    }
    if (d.earlier_line != 0) what += " earlier=" + std::to_string(d.earlier_line);
    add("by", d.earlier_macro);
    log("diagnostic", d.at, what);
  }
  void end_of_source(const SourceEnd& e) override {
    log("end", {.line = {.line_no = e.line_no}},
        std::string(e.code_seen ? "code" : "no code") +
            (e.open != nullptr ? " open=" + name(*e.open) + "@" +
                                     std::to_string(place_of(*tables(), *e.open).physical_line)
                               : ""));
  }
  void source_line(const Origin& at, std::string_view text, bool cut) override {
    log("source", at, std::string(text.substr(0, text.find('\n'))) + (cut ? " (cut)" : ""));
  }
  void definition_header(const Origin& at, const MNT& m) override { log("header", at, name(m)); }
  void definition_line(const Origin& at, const MNT& m, const macro_def_table& node,
                       NodeIndex number) override {
    const Tables& t = *tables();
    std::string slots;
    for (TextId slot : operand_slots(t, node)) slots += " " + std::string(t.text(slot));
    log("node", at,
        name(m) + "#" + std::to_string(number) + " " + std::string(mneumonic(t, node)) + slots +
            (static_cast<std::int64_t>(node.line_no) != at.line.line_no
                 ? " at line " + std::to_string(node.line_no)
                 : ""));
  }
  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    log("begin", at, name(*frame.macro) + " depth " + std::to_string(at.depth + 1));
  }
  void expansion_end(const Origin& at, const CallFrame& frame) override {
    log("finish", at, name(*frame.macro) + " depth " + std::to_string(at.depth));
  }

  std::vector<std::string> events;

 private:
  std::string name(const MNT& m) const { return std::string(macro_name(*tables(), m)); }
  void log(const char* what, const Origin& at, const std::string& rest) {
    std::string event = std::string(what) + " " + std::to_string(at.line.line_no) + ": " + rest;
    if (at.replayed()) {
      event += " <node " + std::to_string(at.node);
      for (int level = at.depth - 1; level >= 0; --level) {
        const CallFrame& call = call_at(at, level);
        event += ", " + name(*call.macro) + " from ";
        event += call.call_node != kNoNode ? "node " + std::to_string(call.call_node) : "source";
      }
      event += ">";
    }
    events.push_back(event);
  }
};

std::vector<std::string> events_of(const std::string& source, bool plain_bodies_at_once = true) {
  RecordingOutput out;
  MacroState state(out, PassOptions{.plain_bodies_at_once = plain_bodies_at_once});
  MemorySource input(source);
  macro_process(state, input);
  return out.events;
}

// Everything a listing needs comes through the seam, in the order of the
// pass: a nested call, a label given a suffix and the ends of the frames,
// each replayed line with the node and the whole chain of calls it comes
// from.
TEST(PassOutput, TracedEventsOfANestedCall) {
  std::vector<std::string> expected = {
      "source 1: macro B L",
      "header 1: B",
      "source 2: L:",
      "node 2: B#1 L #1",
      "source 3: JMP L",
      "node 3: B#2 JMP #1",
      "source 4: mend B",
      "node 4: B#3 mend B",
      "source 5: macro A L",
      "header 5: A",
      "source 6: B L",
      "node 6: A#4 B #1",
      "source 7: mend A",
      "node 7: A#5 mend A",
      "source 8: .code",
      "line 8: .code ",
      "source 9: X:",
      "label 9: X as X entry 1",
      "source 10: A X",
      "begin 10: A depth 1",
      "begin 10: B depth 2 <node 4, A from source>",
      "label 10: Xa as X entry 2 <node 1, B from node 4, A from source>",
      "line 10: JMP Xa <node 2, B from node 4, A from source>",
      "finish 10: B depth 2 <node 3, B from node 4, A from source>",
      "finish 10: A depth 1 <node 5, A from source>",
      "end 10: code",
  };
  std::string source = "macro B L\nL:\nJMP L\nmend B\nmacro A L\nB L\nmend A\n.code\nX:\nA X\n";
  EXPECT_EQ(events_of(source), expected);
  EXPECT_EQ(events_of(source, false), expected);
}

// Each diagnostic names what a message could name; one raised while a call is
// expanded comes from the node replayed and its calls.
TEST(PassOutput, DiagnosticsCarryTheirContext) {
  struct Case {
    const char* source;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"macro OUTER X\nmacro INNER\nmend OUTER\n", "diagnostic 2: 1 macro=OUTER"},
      {"macro M X\nLOOP:\nmend M\n", "diagnostic 2: 2 macro=M name=LOOP"},
      {"L1: LOAD X\n", "diagnostic 1: 3 name=L1 extra=LOAD"},
      {"macro M\nmend OTHER\n", "diagnostic 2: 4 macro=M name=OTHER"},
      {"macro M\nmend M X\n", "diagnostic 2: 5 macro=M extra=X"},
      {"macro T A B\nmend T\nmacro M X\nT X\nmend M\n", "diagnostic 4: 6 macro=T counts=2/1"},
      {"macro M X\nLOAD X Y\nmend M\n", "diagnostic 2: 7 macro=M name=LOAD extra=Y"},
      {"macro M X\nSTOP\nmend M\n", "diagnostic 2: 8 macro=M name=STOP"},
      {"macro\nmend\n", "diagnostic 1: 9"},
      {"macro LOAD\nmend LOAD\n", "diagnostic 1: 10 name=LOAD"},
      {"macro M\nmend M\n\nmacro m\nmend m\n", "diagnostic 4: 11 macro=m earlier=1"},
      {"macro M X\nmend M\nM A B\n", "diagnostic 3: 12 macro=M counts=1/2"},
      {"macro R L\nL:\nmend R\n.code\nR DONE\nDONE:\n",
       "diagnostic 6: 13 name=DONE earlier=5 by=R"},
      {"A:\na:\n", "diagnostic 2: 13 name=a earlier=1"},
      {".code\n\nmacro M\nmend M\n", "diagnostic 3: 14 macro=M earlier=1"},
      {"macro M A B C D E F G H I J K\nmend M\n", "diagnostic 1: 15 macro=M counts=9/11"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> events = events_of(c.source);
    EXPECT_NE(std::find(events.begin(), events.end(), c.diagnostic), events.end())
        << c.source << "\nwanted: " << c.diagnostic;
  }

  std::string repeat = "macro R L\nL:\nmend R\n.code\n";
  for (int i = 0; i < 28; ++i) repeat += "R X\n";
  std::vector<std::string> events = events_of(repeat);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.starts_with("diagnostic"); }),
            1);
  EXPECT_NE(
      std::find(events.begin(), events.end(), "diagnostic 32: 16 name=X <node 1, R from source>"),
      events.end());
}

// Where each event comes from in the file: the line of the file beside the
// pass's count, after a long line the read cut, the token's columns, and for
// a replayed line the node's own line, which may be the rest of a long line.
TEST(PassOutput, OriginsGiveTheFileLineAndTheColumns) {
  struct Seen : MemoryOutput {
    void instruction_line(const Origin& at, std::string_view m, std::string_view o) override {
      MemoryOutput::instruction_line(at, m, o);
      lines.push_back(at);
    }
    void diagnostic(const Diagnostic& d) override { errors.push_back(d.at); }
    std::vector<Origin> lines;
    std::vector<Origin> errors;
  } seen;
  // File line 2 is read as lines 2 and 3 (its "STORE X" starts at column 79);
  // line 6 of the file, a comment of 85 characters, as lines 7 and 8 (a
  // comment each).
  std::string body = "  LOAD X" + std::string(71, ' ') + "STORE X\n";
  std::string comment = ";" + std::string(78, '-') + "; more\n";
  std::string source =
      "macro INC X\n" + body + "mend INC\n.code\n  INC A\n" + comment + "\t INC A B\n";
  MacroState state(seen);
  MemorySource input(source);
  macro_process(state, input);
  auto place = [](const Origin& at) {
    return std::vector<long>{at.line.line_no, at.line.physical_line, at.token.begin, at.token.end};
  };
  ASSERT_EQ(seen.errors.size(), 1u);  // INC takes one argument
  EXPECT_EQ(place(seen.errors[0]), (std::vector<long>{9, 7, 2, 5}));
  EXPECT_FALSE(seen.errors[0].replayed());

  // ".code", then LOAD and STORE for each call.
  ASSERT_EQ(seen.lines.size(), 5u);
  const Tables& t = state.tables;
  const Origin& store = seen.lines[2];
  ASSERT_TRUE(store.replayed());
  EXPECT_EQ(place(store), (std::vector<long>{6, 5, 0, 0}));
  // The node's own line, and its first token there.
  SourceLine node_line = place_of(t, node_at(t, store.node));
  Columns token = first_token_of(t, node_at(t, store.node));
  EXPECT_EQ((std::vector<long>{node_line.line_no, node_line.physical_line, token.begin, token.end}),
            (std::vector<long>{3, 2, 79, 84}));
  EXPECT_EQ(place(seen.lines[3]), (std::vector<long>{9, 7, 0, 0}));  // LOAD, second call
  EXPECT_EQ(first_token_of(t, node_at(t, seen.lines[3].node)).begin, 2);
}

TEST(PassOutput, ADefinitionLeftOpenAtTheEnd) {
  std::vector<std::string> events = events_of(".code\nmacro OPEN X\nLOAD X\n");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "end 3: code open=OPEN@2");
}

TEST(Diagnostics, CatalogueFormatting) {
  EXPECT_EQ(error_message(7, 13), "\nError (007) :- Reoccurance of label ");
  EXPECT_EQ(error_message(1234, 9), "\nError (1234) :-  Macro name is missing");
  EXPECT_EQ(error_message(7, 0), "");
  EXPECT_EQ(error_message(7, 17), "");
}

}  // namespace
}  // namespace m30
