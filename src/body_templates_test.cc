#include "body_templates.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue_output.h"
#include "macro_30.h"
#include "memory_io.h"
#include "pass_output_pair.h"

namespace m30 {
namespace {

// Keeps the text as MemoryOutput does, and counts the bodies handed over
// rendered.
class CountingOutput : public MemoryOutput {
 public:
  void rendered_body(long line_no, const RenderedBody& body) override {
    ++rendered;
    MemoryOutput::rendered_body(line_no, body);
  }
  int rendered = 0;
};

// What a pass made, through both an output that takes rendered bodies line by
// line and the dialogue's output text, which copies them whole.
struct Made {
  std::string lines;  // MemoryOutput: the text, diagnostics included
  std::string text;   // the dialogue's output text
  std::string console;
  std::vector<int> diagnostics;
  int stop = -1;  // FatalKind, or -1
  long stop_line = 0;
  std::string stop_macro;
  int rendered = 0;  // calls filled in from a template

  bool operator==(const Made& o) const {
    return lines == o.lines && text == o.text && console == o.console &&
           diagnostics == o.diagnostics && stop == o.stop && stop_line == o.stop_line &&
           stop_macro == o.stop_macro;
  }
};

Made run(const std::string& source, bool fast, Limits limits = {}) {
  CountingOutput memory;
  MemoryConsole console;
  DialogueOutput dialogue(console);
  PassOutputPair both(memory, dialogue);
  MacroState state(both, PassOptions{.limits = limits, .replay_plain_bodies = fast});
  MemorySource input(source);
  Made made;
  try {
    macro_process(state, input);
  } catch (const FatalStop& stop) {
    made.stop = static_cast<int>(stop.kind);
    made.stop_line = stop.line_no;
    made.stop_macro = stop.macro;
  }
  made.lines = memory.text;
  made.text = dialogue.file_buffer.str();
  made.console = console.printed;
  made.diagnostics = memory.diagnostics;
  made.rendered = memory.rendered;
  return made;
}

// Each source calls its macros more than once, so that their templates are
// made and used; what comes out must be what the node-by-node replay makes.
TEST(BodyTemplates, FilledInLikeTheReplayNodeByNode) {
  const std::string library =
      "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n"
      "macro TWICE X\nINCR X\nINCR X\nmend TWICE\n"
      "macro ADD2 A B C\nLOAD A\nADD B\nSTORE C\nmend ADD2\n"
      "macro SUM3 A B C D\nADD2 A B D\nADD2 D C D\nmend SUM3\n";
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"plain and flattened bodies, arguments of every length",
       library + ".code\nINCR A\nINCR LONGERNAME\nTWICE B\nTWICE X1\nSUM3 P Q R S\n"
                 "SUM3 AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA B C DD\nTWICE C\n"},
      {"fewer arguments than references: the rest reads as literal text",
       library + ".code\nADD2 X\nADD2 X Y\nADD2\nSUM3 A B\nSUM3 A B C D\nSUM3 A\n"},
      {"more arguments than parameters", library + ".code\nINCR A B C\nINCR A B\nTWICE A B\n"},
      {"a nested call given fewer arguments than its macro's references",
       "macro T A B\nLOAD A\nSTORE B\nmend T\nmacro M X\nT X\nmend M\n.code\nM P\nM Q\nM R\n"},
      {"literal text that reads as a reference, in a body and passed on",
       "macro T A B\nLOAD A\nSTORE B\nmend T\n"
       "macro M X\nLOAD #2\nT #3 X\nT X #1x\nmend M\n.code\nM P\nM Q\nM R S T\nM R S T\n"},
      {"a label in a body: expanded node by node, its plain callees from templates",
       library + "macro LOOP L X\nL:\nINCR X\nJMP L\nmend LOOP\n"
                 ".code\nLOOP A V\nLOOP A V\nLOOP B W\nINCR V\n"},
      {"a macro begun after calls: a body line that was an instruction becomes a call",
       "macro A X\nB X\nLOAD X\nmend A\nA P\nA Q\nA R\n"
       "macro B Y\nSTORE Y\nmend B\nA P\nA Q\nA R\n.code\nA S\nA T\n"},
      {"a call in a body of a macro called only in bodies",
       library + "macro OUT X\nSUM3 X X X X\nTWICE X\nmend OUT\n.code\nOUT A\nOUT B\nOUT C\n"},
      {"errors raised around calls", library + ".code\nINCR A\nL1: LOAD\nINCR B\nL1:\nINCR C\n"},
  };
  for (const Case& c : cases) {
    Made slow = run(c.source, false);
    Made fast = run(c.source, true);
    EXPECT_EQ(fast, slow) << c.what;
    EXPECT_EQ(slow.stop, -1) << c.what;
    EXPECT_GT(fast.rendered, 0) << c.what;
    EXPECT_EQ(slow.rendered, 0) << c.what;
  }
}

// A stop must come at the same node, after the same lines, whether the call
// would have been filled in from a template or not.
TEST(BodyTemplates, StopsComeWhereTheyCameNodeByNode) {
  // Each level passes nine arguments on: the fourth level passes the 49
  // stack entries.
  std::string deep =
      "macro L1 A B C D E F G H I\nLOAD A\nmend L1\n"
      "macro L2 A B C D E F G H I\nL1 A B C D E F G H I\nmend L2\n"
      "macro L3 A B C D E F G H I\nL2 A B C D E F G H I\nmend L3\n"
      "macro L4 A B C D E F G H I\nL3 A B C D E F G H I\nmend L4\n"
      "macro L5 A B C D E F G H I\nL4 A B C D E F G H I\nmend L5\n"
      ".code\nL3 1 2 3 4 5 6 7 8 9\nL3 1 2 3 4 5 6 7 8 9\nL4 1 2 3 4 5 6 7 8 9\n"
      "L4 1 2 3 4 5 6 7 8 9\nL5 1 2 3 4 5 6 7 8 9\nL5 1 2 3 4 5 6 7 8 9\n";
  Made slow = run(deep, false);
  EXPECT_EQ(slow.stop, static_cast<int>(FatalKind::stack_full));
  EXPECT_EQ(run(deep, true), slow);

  std::string self = "macro R X\nLOAD X\nR X\nmend R\n.code\nR A\nR A\n";
  EXPECT_EQ(run(self, true), run(self, false));

  // The bounds on what an expansion makes, at each byte and node around the
  // place where the third call passes them.
  std::string calls = "macro M A B\nLOAD A\nADD B\nSTORE A\nmend M\n.code\n";
  for (int i = 0; i < 6; ++i) calls += "M ALPHA BETA\n";
  for (std::uint64_t bytes = 70; bytes < 130; ++bytes) {
    Limits limits{.max_output_bytes = bytes};
    Made slow = run(calls, false, limits);
    EXPECT_EQ(run(calls, true, limits), slow) << bytes << " bytes";
  }
  for (std::uint64_t nodes = 6; nodes < 20; ++nodes) {
    Limits limits{.max_nodes_taken = nodes};
    Made slow = run(calls, false, limits);
    EXPECT_EQ(slow.stop, static_cast<int>(FatalKind::expansion_too_large));
    EXPECT_EQ(run(calls, true, limits), slow) << nodes << " nodes";
  }
}

// A template past its bound is not made, and the body is expanded node by
// node: the text is the same either way.
TEST(BodyTemplates, ABodyPastTheBoundIsExpandedNodeByNode) {
  // Each level calls the one below four times: eight levels flatten to 4^8
  // lines, more than one template holds.
  std::string source = "macro M0 X\nLOAD X\nmend M0\n";
  for (int level = 1; level <= 8; ++level) {
    std::string name = "M" + std::to_string(level);
    std::string below = "M" + std::to_string(level - 1);
    source += "macro " + name + " X\n";
    for (int i = 0; i < 4; ++i) source += below + " X\n";
    source += "mend " + name + "\n";
  }
  source += ".code\nM8 A\nM8 B\nM2 C\nM2 D\n";
  Made slow = run(source, false);
  Made fast = run(source, true);
  EXPECT_EQ(fast, slow);
  EXPECT_EQ(fast.text.size(), std::string(" .code\t\t\n").size() +
                                  2 * 65536 * std::string("LOAD\t\tA\n").size() +
                                  2 * 16 * std::string("LOAD\t\tC\n").size());
  EXPECT_GT(fast.rendered, 0);  // M2 and the lower levels within M8
}

}  // namespace
}  // namespace m30
