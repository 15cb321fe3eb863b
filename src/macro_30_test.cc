// The pass on in-memory input: what the definitions record, and what the
// expansions leave in the output text and on the stack.

#include "macro_30.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_output.h"
#include "error_30.h"
#include "fatal.h"
#include "memory_io.h"

namespace m30 {
namespace {

// Runs the whole pass in its constructor and keeps a fatal stop instead of passing it on, so a
// test can still read the tables and the text left up to that point.
struct PassRun {
  explicit PassRun(const std::string& source, Limits limits = {})
      : output(console), state(output, PassOptions{.limits = limits}) {
    MemorySource input(source);
    try {
      macro_process(state, input);
    } catch (const FatalStop& s) {
      stop = s;
      stopped = true;
    }
  }
  std::string text() const { return output.file_buffer.str(); }

  // Members are initialised in declaration order: output takes console and state takes output, so
  // these three must stay in this order.
  MemoryConsole console;
  DialogueOutput output;
  MacroState state;
  bool stopped = false;
  // Holds the stop only when stopped is true; the kind set here is just a starting value.
  FatalStop stop{FatalKind::memory};
};

// A node as (mnemonic, kind, operand slots).
struct Node {
  std::string mneumonic;
  // 0 for an instruction or the "mend" node, 1 for a call, 2 for a label.
  int kind;
  // Views, so a node from body_of must not outlive the run whose tables it was read from.
  std::vector<std::string_view> slots;
  bool operator==(const Node&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show nodes when a comparison
// fails.
void PrintTo(const Node& n, std::ostream* os) {
  *os << "(" << n.mneumonic << ", " << n.kind;
  for (const auto& slot : n.slots) *os << ", '" << slot << "'";
  *os << ")";
}

// The body nodes of mnt_entry[i], up to and including its "mend" node.
std::vector<Node> body_of(const MacroState& s, std::size_t i) {
  std::vector<Node> nodes;
  // The bodies follow one another in a single list, so reaching the "mend" node ends the walk, not
  // a null next. Entries count from 1.
  for (MDT_ENTRY n = s.tables.mnt_entry[i].pointer_to_mdt; n != nullptr; n = n->next) {
    nodes.push_back({std::string(n->mneumonic),
                     n->is_macro_or_label,
                     {n->parameter_index.begin(), n->parameter_index.end()}});
    // The mnemonic keeps the letter case of the source; the sources here close their bodies with
    // one of these two spellings.
    if (n->mneumonic == "mend" || n->mneumonic == "MEND") break;
  }
  return nodes;
}

const char* kIncr = "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n";

TEST(Definitions, RecordNodesWithPositionalReferences) {
  // In TWICE, A is parameter 1 and L parameter 2, so "INCR A" records "#1" and "JMP L" records
  // "#2". The closing node holds the name from the header: "MEND twice" gives TWICE.
  PassRun run(std::string(kIncr) + "macro TWICE A L\nL:\nINCR A\nJMP L\nMEND twice\n");
  const Tables& t = run.state.tables;
  EXPECT_EQ(run.console.printed, "\n code seg not encountered");
  ASSERT_EQ(t.mnt_index, 2);
  EXPECT_EQ(t.mnt_entry[1].name, "INCR");
  EXPECT_EQ(t.mnt_entry[1].no_of_parameters, 1);
  EXPECT_EQ(std::vector<std::string_view>(t.mnt_entry[1].parameter.begin(),
                                          t.mnt_entry[1].parameter.end()),
            (std::vector<std::string_view>{"X"}));
  EXPECT_EQ(
      body_of(run.state, 1),
      (std::vector<Node>{
          {"LOAD", 0, {"#1"}}, {"ADD", 0, {"ONE"}}, {"STORE", 0, {"#1"}}, {"mend", 0, {"INCR"}}}));
  EXPECT_EQ(
      body_of(run.state, 2),
      (std::vector<Node>{
          {"L", 2, {"#2"}}, {"INCR", 1, {"#1"}}, {"JMP", 0, {"#2"}}, {"MEND", 0, {"TWICE"}}}));
  EXPECT_EQ(t.mnt_entry[1].pointer_to_mdt, t.head->next);
  EXPECT_EQ(run.text(), " ");
}

TEST(Definitions, RecordedCallsKeepEveryArgument) {
  // Only P names a parameter of M and turns into "#1"; the argument written "#9" is recorded as it
  // stands, and the comment after it is dropped.
  PassRun run("macro SIX A B C D E F\nmend SIX\nmacro M P\nSIX P 1 2 3 4 #9 ; more\nmend M\n");
  EXPECT_EQ(body_of(run.state, 2),
            (std::vector<Node>{{"SIX", 1, {"#1", "1", "2", "3", "4", "#9"}}, {"mend", 0, {"M"}}}));
}

TEST(Definitions, EmptyBodyAndDiagnosticsStillRecord) {
  // The header without a name still opens entry 2, whose empty name then shows in its "mend" node.
  // The missing operand of STOP is recorded as one empty slot, not as none.
  PassRun run("macro E\nmend E\nmacro\nSTOP\nmend X\n");
  EXPECT_EQ(body_of(run.state, 1), (std::vector<Node>{{"mend", 0, {"E"}}}));
  // No name (9), an instruction without operand (8), the wrong name closing it (4).
  EXPECT_EQ(body_of(run.state, 2), (std::vector<Node>{{"STOP", 0, {""}}, {"mend", 0, {""}}}));
  EXPECT_EQ(run.state.error_flag, 1);
}

TEST(Expansion, SelfReferenceRecursesToTheFullStack) {
  PassRun run("macro R X\nLOAD X\nR X\nmend R\n.code\nR A\n");
  ASSERT_TRUE(run.stopped);
  EXPECT_EQ(run.stop.kind, FatalKind::stack_full);
  EXPECT_EQ(run.stop.macro, "R");
  EXPECT_EQ(run.stop.line_no, 6);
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
  // The numbers in brackets are source lines: kIncr takes 1 to 5, TWICE 6 to 9, ".code" 10 and
  // "TWICE V" 11, so the two wrong calls stand on 12 and 13.
  EXPECT_EQ(run.console.printed,
            "\nError (012) :- Illegal no of parameters for call to macro."
            "\nError (013) :- Illegal no of parameters for call to macro.");
}

// A body of plain instruction lines goes out in one go; once a later macro
// takes the name of one of its mnemonics, that line is a call instead.
TEST(Expansion, PlainBodyTurnsIntoACallOnceAMnemonicNamesAMacro) {
  // At "A V1" no macro is named FOO, so the line goes out as written. After the definition, "A V2"
  // expands it to LOAD and ADD. The last call has no argument, so "#1" stays unreplaced and passes
  // through the nested call too.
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

TEST(Expansion, RunawayBounds) {
  // At most 20 nodes may be taken. One F takes 9: four calls of E, the "mend" of each, and its own
  // "mend". Two calls make 18, so the third passes the bound, with hardly any output written.
  PassRun replay("macro E\nmend E\nmacro F\nE\nE\nE\nE\nmend F\n.code\nF\nF\nF\n", {1 << 20, 20});
  EXPECT_TRUE(replay.stopped);
  EXPECT_EQ(replay.stop.kind, FatalKind::expansion_too_large);
  EXPECT_EQ(replay.stop.bound, Bound::nodes_taken);

  // At most 40 bytes may be written. The opening blank and the ".code" line make 9, and the first
  // INCR adds 8 + 9 + 9 for 35; the next LOAD line would make 43.
  PassRun output(std::string(kIncr) + ".code\nINCR A\nINCR A\n", {40, 1 << 20});
  EXPECT_TRUE(output.stopped);
  EXPECT_EQ(output.stop.kind, FatalKind::expansion_too_large);
  EXPECT_EQ(output.stop.bound, Bound::output_bytes);
  EXPECT_EQ(output.stop.macro, "INCR");
}

TEST(Pass, LineNumbersDoNotWrap) {
  PassRun run(".code\n" + std::string(40000, '\n') + "A:\nA:\n");
  EXPECT_EQ(run.console.printed, "\nError (40003) :- Reoccurance of label ");
}

// The line number is padded to three digits but never cut, as 1234 shows. Error numbers 0 and 17
// have no message and give an empty text, without even the "Error" prefix.
TEST(Diagnostics, CatalogueFormatting) {
  EXPECT_EQ(error_message(7, 13), "\nError (007) :- Reoccurance of label ");
  EXPECT_EQ(error_message(1234, 9), "\nError (1234) :-  Macro name is missing");
  EXPECT_EQ(error_message(7, 0), "");
  EXPECT_EQ(error_message(7, 17), "");
}

}  // namespace
}  // namespace m30
