#include "step_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "playground.h"

namespace m30::web {
namespace {

std::vector<std::string> texts_of(const TextList& list) {
  std::vector<std::string> all;
  std::string text;
  for (char c : list.bytes()) {
    if (c == '\0') {
      all.push_back(text);
      text.clear();
    } else {
      text.push_back(c);
    }
  }
  return all;
}

const char* const kKinds[] = {"comment", "plain",       "label",  "header", "definition", "call",
                              "nested",  "instruction", "placed", "mend",   "stop"};

// A step as "KIND LINE", with " nNODE dDEPTH" for a replayed node and
// " nNODE" for a node recorded.
std::string shape(const Step& s) {
  std::string text = kKinds[static_cast<int>(s.kind)];
  text.append(" ").append(std::to_string(s.line_no));
  if (s.node != kNoNode) text.append(" n").append(std::to_string(s.node));
  if (s.depth != 0) text.append(" d").append(std::to_string(s.depth));
  return text;
}

std::vector<std::string> shapes(const StepRecord& r) {
  std::vector<std::string> all;
  for (const Step& s : r.steps) all.push_back(shape(s));
  return all;
}

// The stack after step k as "MACRO(ARG ARG)>next", the outermost first.
std::string stack_at(const StepRecord& r, std::size_t k) {
  std::vector<std::string> argument_texts = texts_of(r.argument_texts);
  std::vector<std::string> macro_names;
  for (const std::string& row : texts_of(r.macro_rows)) {
    macro_names.push_back(row.substr(0, row.find('\t')));
  }
  std::string text;
  NodeIndex resume = r.steps[k].resume;
  for (std::int32_t f = r.steps[k].frame; f >= 0;
       f = r.frames[static_cast<std::size_t>(f)].parent) {
    const StepFrame& frame = r.frames[static_cast<std::size_t>(f)];
    std::string one = macro_names.at(frame.macro - 1) + "(";
    for (int a = 0; a < frame.argument_count; ++a) {
      TextId id = r.arguments[frame.first_argument + static_cast<std::size_t>(a)];
      if (a != 0) one += " ";
      one += id == kEmptyText ? "" : argument_texts.at(id - 1);
    }
    one += ")>" + std::to_string(resume);
    text = text.empty() ? one : one + " " + text;
    resume = frame.call_node != kNoNode ? frame.call_node + 1 : kNoNode;
  }
  return text;
}

const std::string kIncr = "macro INCR v\nLOAD v\nmend INCR\n.code\n; go\nINCR A\nSTOP\n";
// A label macro called from another, twice: the second call places the
// label with a suffix, in the inner frame only.
const std::string kNested =
    "macro B L\nL:\nJMP L\nmend B\nmacro A L\nB L\nJMP L\nmend A\n.code\nA X\nA X\n";

// A label macro whose second call places spina, a name the source placed.
const std::string kClash = "macro M x\nx:\nmend M\n.code\nspina:\nM spin\nM spin\n";

TEST(StepRecorder, MakesAStepOfEachLineItHandlesAndEachNodeReplayed) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"a call in the source, its body and a comment",
       kIncr,
       {"header 1", "definition 2 n1", "definition 3 n2", "plain 4", "comment 5", "call 6",
        "instruction 6 n1 d1", "mend 6 n2 d1", "plain 7"}},
      {"a nested call and labels",
       kNested,
       {"header 1",
        "definition 2 n1",
        "definition 3 n2",
        "definition 4 n3",
        "header 5",
        "definition 6 n4",
        "definition 7 n5",
        "definition 8 n6",
        "plain 9",
        "call 10",
        "nested 10 n4 d1",
        "placed 10 n1 d2",
        "instruction 10 n2 d2",
        "mend 10 n3 d2",
        "instruction 10 n5 d1",
        "mend 10 n6 d1",
        "call 11",
        "nested 11 n4 d1",
        "placed 11 n1 d2",
        "instruction 11 n2 d2",
        "mend 11 n3 d2",
        "instruction 11 n5 d1",
        "mend 11 n6 d1"}},
      {"an empty body: the call's next step is its mend",
       "macro E\nmend E\n.code\nE\nhere:\n",
       {"header 1", "definition 2 n1", "plain 3", "call 4", "mend 4 n1 d1", "label 5"}},
      {"a stray mend stops the pass on its own line",
       ".code\nmend\nLOAD a\n",
       {"plain 1", "stop 2"}},
      {"a full stack stops the pass after the last call that fit",
       "macro F a\nF a\nmend F\n.code\nF x\n",
       {}},
      {"no line, no step", "", {}},
  };
  for (const Case& c : cases) {
    StepRecord r = record_steps(c.source, "t.asm");
    if (c.steps.empty() && !c.source.empty()) {
      ASSERT_FALSE(r.steps.empty()) << c.what;
      EXPECT_EQ(r.steps.back().kind, StepKind::stop) << c.what;
      EXPECT_EQ(r.steps.back().line_no, 5) << c.what;
    } else {
      EXPECT_EQ(shapes(r), c.steps) << c.what;
    }
    EXPECT_EQ(texts_of(r.sentences).size(), r.steps.size()) << c.what;
    EXPECT_FALSE(r.cut) << c.what;
  }
}

// What stands after each step: the frames and where each goes on, the
// entries, the rows of the tables and the output made so far.
TEST(StepRecorder, KeepsTheStateAfterEachStep) {
  StepRecord r = record_steps(kNested, "t.asm");
  ASSERT_EQ(r.steps.size(), 23u);
  struct Row {
    std::size_t step;  // from 1
    std::string stack;
    int entries;
    std::uint32_t macros, nodes, labels, output_lines;
  };
  const std::vector<Row> rows = {
      {5, "", 0, 2, 3, 0, 0},
      {9, "", 0, 2, 6, 0, 1},
      {10, "A(X)>4", 2, 2, 6, 0, 1},
      // B is called from node 4: A goes on at node 5, B starts at node 1.
      {11, "A(X)>5 B(X)>1", 5, 2, 6, 0, 1},
      {12, "A(X)>5 B(X)>2", 5, 2, 6, 1, 2},
      {14, "A(X)>5", 2, 2, 6, 1, 3},
      {16, "", 0, 2, 6, 1, 4},
      // The second call finds X taken: B's frame holds Xa from then on, A's
      // keeps X.
      {18, "A(X)>5 B(X)>1", 5, 2, 6, 1, 4},
      {19, "A(X)>5 B(Xa)>2", 5, 2, 6, 2, 5},
      {20, "A(X)>5 B(Xa)>3", 5, 2, 6, 2, 6},
      {22, "A(X)>6", 2, 2, 6, 2, 7},
  };
  for (const Row& row : rows) {
    const Step& s = r.steps[row.step - 1];
    EXPECT_EQ(stack_at(r, row.step - 1), row.stack) << "step " << row.step;
    EXPECT_EQ(s.entries, row.entries) << "step " << row.step;
    EXPECT_EQ(s.macros, row.macros) << "step " << row.step;
    EXPECT_EQ(s.nodes, row.nodes) << "step " << row.step;
    EXPECT_EQ(s.labels, row.labels) << "step " << row.step;
    EXPECT_EQ(s.output_lines, row.output_lines) << "step " << row.step;
  }
  EXPECT_EQ(r.output, ".code\t\t\nX:\nJMP\t\tX\nJMP\t\tX\nXa:\nJMP\t\tXa\nJMP\t\tX\n");
  EXPECT_EQ(texts_of(r.label_rows),
            (std::vector<std::string>{"X\t10\tB\t", "Xa\t11\tB\ta (passed X)"}));
}

TEST(StepRecorder, SaysWhatEachStepDid) {
  struct Case {
    std::string source;
    std::size_t step;  // from 1
    std::string sentence;
  };
  const std::string repeat =
      "macro REPEAT L\nL:\nJMP L\nmend REPEAT\n.code\nREPEAT loop\n"
      "REPEAT loop\n";
  const std::vector<Case> cases = {
      {kIncr, 1,
       "macro INCR opens a definition: INCR is entered in the macro name table as macro 1, "
       "with v = #1; the lines up to its mend are recorded in the definition table, not "
       "expanded."},
      {kIncr, 2,
       "The definition of INCR is open: the line is recorded, not expanded, as node 1, the "
       "first of INCR's body: LOAD #1, where #1 stands for the call's first argument."},
      {kIncr, 3,
       "mend closes the definition of INCR: node 2 ends its body, and the lines after it are "
       "no longer recorded."},
      {kIncr, 4,
       ".code names no macro: the line is copied to the output as .code. It starts the code: a "
       "definition after it is diagnostic 14."},
      {kIncr, 5, "Line 5 is a comment (it starts with ';'): the pass takes nothing from it."},
      // The code began at the first .code line, here in a definition.
      {"macro M\n.code\nmend M\n.code\n", 4,
       ".code names no macro: the line is copied to the "
       "output as .code."},
      {kIncr, 6,
       "INCR is a macro: a frame is pushed with #1 = A; the next lines come from INCR's body."},
      {kIncr, 7, "Node 1 of INCR (LOAD #1) is replayed with #1 = A: the output gets LOAD A."},
      {kIncr, 8,
       "Node 2 of INCR (mend INCR) ends the call: INCR's frame goes, and the pass reads the "
       "source again after line 6."},
      {repeat, 7,
       "Node 1 of REPEAT places the label #1 = loop: loop is not in the label table, so it is "
       "placed as it is (label 1)."},
      {repeat, 11,
       "Node 1 of REPEAT places the label #1 = loop: loop is taken: placed as loopa (label 2), "
       "and #1 stands for loopa for the rest of this call. The suffix counts the times loop is "
       "placed again: this is the first, so a."},
      // The letter counts the placements: spina stands in the source, and
      // the second placement of spin is spina all the same.
      {kClash, 10,
       "Node 1 of M places the label #1 = spin: spin is taken: placed as spina (label 3), and #1 "
       "stands for spina for the rest of this call. The suffix counts the times spin is placed "
       "again: this is the first, so a. spina was placed already, at line 5: the letter is not "
       "chosen to be free, and the label table now holds spina twice."},
      {kClash + "M spin\nM spin\n", 16,
       "Node 1 of M places the label #1 = spin: spin is taken: placed as spinc (label 5), and #1 "
       "stands for spinc for the rest of this call. The suffix counts the times spin is placed "
       "again: this is the third, so c."},
      // Two diagnostics of one step, in the order raised.
      {"macro M a\nmend M\n.code\nx:\nx: M 1 2\n", 5,
       "x: is a label of the program, but x is in the label table already: it takes no entry, and "
       "is copied all the same. It raises diagnostics 3 and 13, so aa.yy will not be written."},
      {kNested, 11,
       "Node 4 of A (B #1) calls B: a frame is pushed with #1 = X; the next lines come from B's "
       "body, and A resumes at node 5 after its mend."},
      {".code\ndone:\ndone:\n", 3,
       "done: is a label of the program, but done is in the label table already: it takes no "
       "entry, and is copied all the same. It raises diagnostic 13, so aa.yy will not be "
       "written."},
      {"macro M a b\nLOAD b\nmend M\n.code\nM x\n", 6,
       "Node 1 of M (LOAD #2) is replayed: #2 names no argument of this call, so it stays: the "
       "output gets LOAD #2."},
      {".code\nmend\n", 2,
       "The pass stops: 'mend' outside any macro definition. Nothing is written to aa.yy."},
  };
  for (const Case& c : cases) {
    StepRecord r = record_steps(c.source, "t.asm");
    std::vector<std::string> sentences = texts_of(r.sentences);
    ASSERT_GE(sentences.size(), c.step) << c.source;
    EXPECT_EQ(sentences[c.step - 1], c.sentence) << c.source;
  }
}

// Each diagnostic belongs to the step that raised it, in the words of
// standard error; a fatal stop is the last step.
TEST(StepRecorder, KeepsTheDiagnosticsOfEachStep) {
  StepRecord r = record_steps(".code\ndone:\ndone:\nLOAD a\nmend\n", "t.asm");
  ASSERT_EQ(r.steps.size(), 5u);
  std::vector<std::uint32_t> counts;
  for (const Step& s : r.steps) counts.push_back(s.diagnostics);
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 0, 1, 1, 1}));
  EXPECT_EQ(texts_of(r.diagnostics),
            (std::vector<std::string>{"t.asm:3:1: error: label 'done' is already placed at line 2 "
                                      "[13]"}));
  EXPECT_EQ(r.steps[2].labels, 1u);  // the second done took no entry
  EXPECT_EQ(r.steps.back().kind, StepKind::stop);
  EXPECT_EQ(r.fatal, "t.asm:5:1: error: 'mend' outside any macro definition [18]");

  StepRecord full = record_steps("macro F a\nF a\nmend F\n.code\nF x\n", "t.asm");
  ASSERT_FALSE(full.steps.empty());
  const Step& stop = full.steps.back();
  EXPECT_EQ(stop.kind, StepKind::stop);
  // The stack stands as the stop left it: the last frame that fit.
  EXPECT_LE(stop.entries, ParameterStack::kMaxEntries);
  EXPECT_GT(stop.entries, ParameterStack::kMaxEntries - 3);
  EXPECT_EQ(full.steps[full.steps.size() - 2].entries, stop.entries);
}

// Each warning belongs to the step that made it, in the words of standard
// error; warnings left out are not looked for.
TEST(StepRecorder, KeepsTheWarningsOfEachStep) {
  struct Case {
    std::string source;
    std::vector<std::uint32_t> counts;  // the warnings told after each step
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {kClash,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
       {"t.asm:2:1: warning: label 'spina', placed by 'M', is placed already at line 5; its "
        "suffix makes a name that is taken [-Wsuffix-clash]\nt.asm:7:1: note: in expansion of "
        "macro 'M'"}},
      {".code\nLOAD a b\nSTOP\n",
       {0, 1, 1},
       {"t.asm:2:8: warning: 'b' is dropped: a line holds a mnemonic and one operand "
        "[-Wdropped-token]"}},
  };
  for (const Case& c : cases) {
    StepRecord r = record_steps(c.source, "t.asm");
    std::vector<std::uint32_t> counts;
    for (const Step& s : r.steps) counts.push_back(s.warnings);
    EXPECT_EQ(counts, c.counts) << c.source;
    EXPECT_EQ(texts_of(r.warnings), c.warnings) << c.source;
    StepRecord quiet = record_steps(c.source, "t.asm", {}, {}, WarningSet::none());
    EXPECT_EQ(quiet.warnings.size(), 0u) << c.source;
    EXPECT_EQ(quiet.steps.back().warnings, 0u) << c.source;
  }
}

// The plain-body fast path replays a body in one go; the steps are those of
// the replay one node after the other.
TEST(StepRecorder, TheFastPathGivesTheSameSteps) {
  std::vector<std::string> sources = {kIncr, kNested,
                                      "macro F a\nSTORE a\nF a\nmend F\n.code\nF x\n"};
  for (const char* name : {"library.asm", "multiply.asm", "errors.asm", "recursion.asm"}) {
    std::ifstream in(std::string(M30_EXAMPLES_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << name;
    sources.push_back(text.str());
  }
  for (const std::string& source : sources) {
    StepRecord fast = record_steps(source, "t.asm", {}, {.plain_bodies_at_once = true});
    StepRecord slow = record_steps(source, "t.asm", {}, {.plain_bodies_at_once = false});
    ASSERT_EQ(fast.steps.size(), slow.steps.size()) << source;
    for (std::size_t k = 0; k < fast.steps.size(); ++k) {
      const Step& a = fast.steps[k];
      const Step& b = slow.steps[k];
      EXPECT_EQ(shape(a), shape(b)) << source << " step " << k + 1;
      EXPECT_EQ(stack_at(fast, k), stack_at(slow, k)) << source << " step " << k + 1;
      EXPECT_EQ(std::tie(a.entries, a.macros, a.nodes, a.labels, a.output_lines, a.diagnostics),
                std::tie(b.entries, b.macros, b.nodes, b.labels, b.output_lines, b.diagnostics))
          << source << " step " << k + 1;
    }
    EXPECT_EQ(fast.sentences.bytes(), slow.sentences.bytes()) << source;
    EXPECT_EQ(fast.output, slow.output) << source;
  }
}

// A runaway expansion is recorded up to the bound, and the record says it
// was cut there; so is one whose texts pass theirs.
TEST(StepRecorder, RecordsARunawayUpToTheBound) {
  std::string runaway = "macro E\nmend E\n";
  for (int level = 1; level <= 12; ++level) {
    std::string name = std::to_string(level);
    std::string callee =
        level == 1 ? std::string("E") : std::string("M").append(std::to_string(level - 1));
    runaway.append("macro M").append(name).append("\nLOAD x\n");
    runaway.append(callee).append("\n").append(callee).append("\nmend M").append(name).append("\n");
  }
  runaway += ".code\nM12\n";
  StepRecord r = record_steps(runaway, "t.asm", {.max_steps = 1000});
  EXPECT_TRUE(r.cut);
  EXPECT_EQ(r.steps.size(), 1000u);
  EXPECT_EQ(texts_of(r.sentences).size(), 1000u);
  EXPECT_EQ(r.fatal, "");
  // The rows are those the recorded steps made.
  EXPECT_EQ(texts_of(r.node_rows).size(), r.steps.back().nodes);

  StepRecord texts = record_steps(runaway, "t.asm", {.max_text_bytes = 4096});
  EXPECT_TRUE(texts.cut);
  EXPECT_LT(texts.steps.size(), 100u);
  EXPECT_GE(texts.sentences.bytes().size() + texts.output.size(), 4096u - 1024u);

  EXPECT_FALSE(record_steps(kNested, "t.asm", {.max_steps = 23}).cut);
}

// The rows of a table split into its cells, as the listing shows them:
// columns apart by two blanks or more, the row's number first.
std::vector<std::vector<std::string>> listing_table(const std::string& listing,
                                                    const std::string& title) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = listing.find("\n\n" + title + "\n\n");
  if (at == std::string::npos) return rows;
  at = listing.find('\n', listing.find('\n', at + title.size() + 4) + 1) + 1;  // past heads, rule
  while (at < listing.size() && listing[at] != '\n') {
    std::size_t end = listing.find('\n', at);
    std::string line = listing.substr(at, end - at);
    std::vector<std::string> cells;
    std::size_t i = line.find_first_not_of(' ');
    while (i != std::string::npos && i < line.size()) {
      std::size_t gap = line.find("  ", i);
      cells.push_back(line.substr(i, gap == std::string::npos ? std::string::npos : gap - i));
      i = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    }
    rows.push_back(cells);
    at = end + 1;
  }
  return rows;
}

std::vector<std::vector<std::string>> record_table(const TextList& rows) {
  std::vector<std::vector<std::string>> table;
  for (const std::string& row : texts_of(rows)) {
    std::vector<std::string> cells = {std::to_string(table.size() + 1)};
    std::stringstream in(row);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    table.push_back(cells);
  }
  return table;
}

// The tables at the end of the steps are the listing's.
TEST(StepRecorder, MakesTheRowsOfTheTablesAsTheListingShowsThem) {
  std::vector<std::string> sources = {kNested, "macro M x\nx:\nmend M\n.code\nx:\nM x\nM x\n"};
  for (const char* name : {"library.asm", "errors.asm"}) {
    std::ifstream in(std::string(M30_EXAMPLES_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    sources.push_back(text.str());
  }
  for (const std::string& source : sources) {
    StepRecord r = record_steps(source, "t.asm");
    std::string listing = run_playground(source, {.name = "t.asm"}).listing;
    EXPECT_EQ(record_table(r.macro_rows), listing_table(listing, "Macro name table")) << source;
    EXPECT_EQ(record_table(r.node_rows), listing_table(listing, "Definition table")) << source;
    EXPECT_EQ(record_table(r.label_rows), listing_table(listing, "Label table")) << source;
  }
}

}  // namespace
}  // namespace m30::web
