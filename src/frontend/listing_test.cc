// The listing on in-memory input: the rows of source lines, definitions and
// expansions, the notes under them, the tables at the end, and the way the
// listing reaches its sink.

#include "listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "macro_30.h"
#include "memory_source.h"
#include "tables.h"

namespace m30 {
namespace {

// Keeps what the listing hands over, and how; can be set to fail.
class MemorySink : public ListingSink {
 public:
  bool write(std::string_view bytes) override {
    ++writes;
    largest = std::max(largest, bytes.size());
    if (fails) return false;
    text.append(bytes);
    return true;
  }

  std::string text;
  int writes = 0;
  std::size_t largest = 0;
  bool fails = false;
};

struct ListingRun {
  std::string text;
  bool ok = false;
};

// The listing of one pass over the source, as the command-line run makes it.
ListingRun list(const std::string& source, bool warnings = true, MemorySink* given_sink = nullptr,
                std::uint64_t bound = Listing::kBound, Limits limits = {}) {
  MemorySink own_sink;
  MemorySink& sink = given_sink != nullptr ? *given_sink : own_sink;
  Listing listing(sink, "p.asm", {.enabled = warnings ? WarningSet::all() : WarningSet::none()},
                  bound);
  MacroState state(listing.output(), PassOptions{.limits = limits});
  MemorySource input(source);
  try {
    macro_process(state, input);
  } catch (const FatalStop& stop) {
    listing.fatal_stop(stop);
  }
  bool ok = listing.finish();
  return {sink.text, ok};
}

// The lines of the listing from the first one that starts with from up to,
// not including, the first one after it that starts with to (an empty to:
// the first empty line).
std::vector<std::string> lines_between(const std::string& text, std::string_view from,
                                       std::string_view to) {
  std::vector<std::string> found;
  bool in = false;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    if (in && (to.empty() ? line.empty() : line.starts_with(to))) break;
    if (!in && line.starts_with(from)) in = true;
    if (in) found.push_back(line);
  }
  return found;
}

// The rows of the source side by side with the output, up to the count.
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> found = lines_between(text, "------", "");
  if (!found.empty()) found.erase(found.begin());  // the rule under the heads
  return found;
}

using Lines = std::vector<std::string>;

TEST(Listing, TitleAndColumnHeads) {
  std::string text = list(".code\n").text;
  EXPECT_TRUE(text.starts_with(
      "macro_30 listing of p.asm\n"
      "m: d definition line  + cut after 79 characters  1 2 ... depth of an expansion\n"
      "aa.yy: the line of aa.yy the row gave\n"
      "\n"
      "  line m  source                                     aa.yy  output\n"
      "------ -- ----------------------------------------  ------  "
      "----------------------------------------\n"
      "     1    .code                                          1  .code\n"))
      << text;
}

// Each source line beside the line of the output text it became.
TEST(Listing, SourceLinesBesideTheirOutput) {
  std::string text = list(
                         ".code\n"
                         "\tLOAD\tx\t; a comment long enough to be cut at the column edge\n"
                         "; a comment line that is long but shown whole as it has no output at "
                         "all\n"
                         "\n"
                         "loop:\n"
                         "STOP ; halt\n"
                         "LOAD \x01x\n")
                         .text;
  EXPECT_EQ(
      rows(text),
      (Lines{
          "     1    .code                                          1  .code",
          "     2            LOAD    x       ; a comment lon>       2  LOAD            x",
          "     3    ; a comment line that is long but shown whole as it has no output at all",
          "     4                                                   3  [two tabs]",
          "     5    loop:                                          4  loop:",
          "     6    STOP ; halt                                    5  STOP            ;",
          "  ***     p.asm:6:6: warning: ';' starts a comment but is copied as the operand of "
          "'STOP'; write the comment on a line of its own [-Wcomment-operand]",
          "     7    LOAD ?x                                        6  LOAD            ?x",
      }));
  EXPECT_EQ(text.find('\t'), std::string::npos);
}

// A line the 79-character read cut is marked, its rest is the next row
// (without a number: it is the same line of the file), and the warning goes
// under the cut one.
TEST(Listing, LineCutByTheRead) {
  std::string source = ".code\nLOAD " + std::string(80, 'x') + "\nSTOP\n";
  EXPECT_EQ(rows(list(source).text),
            (Lines{
                "     1    .code                                          1  .code",
                "     2  + LOAD xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx>       2  LOAD            " +
                    std::string(74, 'x'),
                "  ***     p.asm:2:80: warning: line longer than 78 characters: the 79-character "
                "read cuts it here, and the rest is read as a line of its own [-Wlong-line]",
                "          xxxxxx                                         3  xxxxxx",
                "     3    STOP                                           4  STOP",
            }));
}

const std::string kLabelMacros =
    "macro WAIT lab var\n"
    "lab:\n"
    "\tLOAD\tvar\n"
    "\tJPOS\tlab\n"
    "mend WAIT\n"
    "macro TWICE lab\n"
    "\tWAIT\tlab, a\n"
    "\tWAIT\tlab, b\n"
    "mend TWICE\n"
    ".code\n";

// Definition lines give no output: each shows the node it became.
TEST(Listing, DefinitionLinesShowTheirNodes) {
  EXPECT_EQ(lines_between(list(kLabelMacros).text, "     1", "    10"),
            (Lines{
                "     1 d  macro WAIT lab var                                [macro 1 WAIT: "
                "lab=#1 var=#2]",
                "     2 d  lab:                                              [node 1: #1:]",
                "     3 d          LOAD    var                               [node 2: LOAD #2]",
                "     4 d          JPOS    lab                               [node 3: JPOS #1]",
                "     5 d  mend WAIT                                         [node 4: mend WAIT]",
                "     6 d  macro TWICE lab                                   [macro 2 TWICE: "
                "lab=#1]",
                "     7 d          WAIT    lab, a                            [node 5: WAIT #1, a]",
                "     8 d          WAIT    lab, b                            [node 6: WAIT #1, b]",
                "     9 d  mend TWICE                                        [node 7: mend TWICE]",
            }));
}

// Under a call, the lines of its expansion, each with its depth and the body
// line it came from; a call in a body has a row of its own, and a label given
// a suffix shows the name it was passed.
TEST(Listing, ExpansionsWithTheirDepthAndNodes) {
  std::string text = list(kLabelMacros + "spin:\n\tTWICE\tspin\n\tSTOP\n").text;
  EXPECT_EQ(lines_between(text, "    12", "    13"),
            (Lines{
                "    12            TWICE   spin",
                "        1   TWICE 5: WAIT #1, a",
                "        2     WAIT 1: #1:                                3  spina:  [placed as "
                "spina (passed spin)]",
                "        2     WAIT 2: LOAD #2                            4  LOAD            a",
                "        2     WAIT 3: JPOS #1                            5  JPOS            spina",
                "        1   TWICE 6: WAIT #1, b",
                "        2     WAIT 1: #1:                                6  spinb:  [placed as "
                "spinb (passed spin)]",
                "        2     WAIT 2: LOAD #2                            7  LOAD            b",
                "        2     WAIT 3: JPOS #1                            8  JPOS            spinb",
            }));
}

// The depth stands right-aligned in the mark's two columns, from one digit
// to two, and the indent stops growing after ten levels.
TEST(Listing, DepthsPastNine) {
  std::string source;
  for (int i = 1; i <= 11; ++i) {
    std::string name = "M" + std::to_string(i);
    source += "macro " + name + " X\n";
    source += i < 11 ? "M" + std::to_string(i + 1) + " X\n" : std::string("LOAD X\n");
    source += "mend " + name + "\n";
  }
  source += ".code\nM1 a\n";
  EXPECT_EQ(lines_between(list(source).text, "        9", ""),
            (Lines{
                "        9                   M9 17: M10 #1",
                "       10                     M10 19: M11 #1",
                "       11                     M11 21: LOAD #1            2  LOAD            a",
            }));
}

// A body label whose name is a macro's calls that macro when it is replayed:
// its row, and the rows after it, still name the nodes they came from.
TEST(Listing, ALabelThatCallsAMacroKeepsTheRowsOnTheirNodes) {
  std::string text =
      list(
          "macro JUMP L\nJMP L\nmend JUMP\nmacro LOOP X\nJUMP:\nLOAD X\nmend LOOP\n.code\nLOOP V\n")
          .text;
  EXPECT_EQ(lines_between(text, "     9", ""),
            (Lines{
                "     9    LOOP V",
                "        1   LOOP 3: JUMP:",
                "        2     JUMP 1: JMP #1                             2  JMP             #1",
                "        1   LOOP 4: LOAD #1                              3  LOAD            V",
            }));
}

// The output column, read from top to bottom, is the output text (its tabs
// expanded), also where plain bodies are replayed in one go.
TEST(Listing, OutputColumnReadsAsTheOutputText) {
  std::string source = kLabelMacros +
                       "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n"
                       "spin:\nTWICE spin\nINCR count\nINCR total\nSTOP\n";
  // Every row with an output side starts that side at column 60, unless it
  // holds a note only; the aa.yy line before it counts the lines.
  std::string column;
  long yy = 0;
  for (const std::string& row : rows(list(source).text)) {
    if (row.size() <= 60 || row.starts_with("  ***")) continue;
    std::string output = row.substr(60);
    if (row.substr(52, 6) != "      ") {
      EXPECT_EQ(std::stol(row.substr(52, 6)), ++yy) << row;
    }
    if (output.starts_with("[")) continue;
    column += output.substr(0, output.find("  [")) + "\n";
  }
  EXPECT_EQ(column,
            ".code\nspin:\nspina:\nLOAD            a\nJPOS            spina\nspinb:\n"
            "LOAD            b\nJPOS            spinb\nLOAD            count\n"
            "ADD             ONE\nSTORE           count\nLOAD            total\n"
            "ADD             ONE\nSTORE           total\nSTOP\n");
}

// A diagnostic goes under the row that raised it: the source line, or the
// line of an expansion, with the chain of notes that names each call.
TEST(Listing, DiagnosticsUnderTheirRows) {
  std::string source =
      "macro MARK lab\nlab:\nmend MARK\n"
      "macro FOUR lab\nMARK lab\nMARK lab\nMARK lab\nMARK lab\nmend FOUR\n"
      "macro SEVEN lab\nFOUR lab\nFOUR lab\nFOUR lab\nFOUR lab\nFOUR lab\nFOUR lab\nFOUR lab\n"
      "mend SEVEN\n"
      ".code\nx:\nSEVEN x\nMARK x y\n";
  std::string text = list(source).text;
  Lines last_four = lines_between(text, "        1   SEVEN 14: FOUR #1", "    22");
  EXPECT_EQ(
      last_four,
      (Lines{
          "        1   SEVEN 14: FOUR #1",
          "        2     FOUR 3: MARK #1",
          "        3       MARK 1: #1:                             27  xy:  [placed as xy (passed "
          "x)]",
          "        2     FOUR 4: MARK #1",
          "        3       MARK 1: #1:                             28  xz:  [placed as xz (passed "
          "x)]",
          "        2     FOUR 5: MARK #1",
          "        3       MARK 1: #1:                             29  x:",
          "  ***     p.asm:2:1: error: label 'x' cannot be placed again: 'x' and 'xa' to 'xz' "
          "are all taken [16]",
          "  ***     p.asm:7:1: note: in expansion of macro 'MARK'",
          "  ***     p.asm:17:1: note: in expansion of macro 'FOUR'",
          "  ***     p.asm:21:1: note: in expansion of macro 'SEVEN'",
          "        2     FOUR 6: MARK #1",
          "        3       MARK 1: #1:                             30  x:",
          "  ***     p.asm:2:1: error: label 'x' cannot be placed again: 'x' and 'xa' to 'xz' "
          "are all taken [16]",
          "  ***     p.asm:8:1: note: in expansion of macro 'MARK'",
          "  ***     p.asm:17:1: note: in expansion of macro 'FOUR'",
          "  ***     p.asm:21:1: note: in expansion of macro 'SEVEN'",
      }));
  EXPECT_EQ(lines_between(text, "    22", ""),
            (Lines{
                "    22    MARK x y",
                "  ***     p.asm:22:1: error: MARK takes 1 argument, 2 given [12]",
                "        1   MARK 1: #1:                                 31  x:",
                "  ***     p.asm:2:1: error: label 'x' cannot be placed again: 'x' and 'xa' to "
                "'xz' are all taken [16]",
                "  ***     p.asm:22:1: note: in expansion of macro 'MARK'",
            }));
  EXPECT_NE(text.find("\n22 source lines, 31 output lines, 4 diagnostics, no warnings\n"),
            std::string::npos)
      << text;
}

// Without warnings (-w) the listing leaves them out, and does not count them.
TEST(Listing, WarningsLeftOut) {
  std::string source = "STOP ; halt\nmacro OPEN X\n";
  std::string with = list(source, true).text;
  std::string without = list(source, false).text;
  EXPECT_NE(with.find("warning:"), std::string::npos);
  EXPECT_NE(with.find("\n2 source lines, 1 output line, no diagnostics, 3 warnings\n"),
            std::string::npos);
  EXPECT_EQ(without.find("warning"), std::string::npos);
  EXPECT_NE(without.find("\n2 source lines, 1 output line, no diagnostics\n"), std::string::npos);
}

// A fatal stop ends the rows with its line; the tables follow as they stood.
TEST(Listing, FatalStopEndsTheRows) {
  std::string text = list("macro R X\nLOAD X\nR X\nmend R\n.code\nR A\nSTOP\n").text;
  Lines tail = lines_between(text, "       15", "Macro name table");
  ASSERT_GE(tail.size(), 6u) << text;
  EXPECT_EQ(tail[tail.size() - 6],
            "  ***     p.asm:6:1: error: calls nested too deep: calling 'R' would pass the 49 "
            "entries of the parameter stack [17]");
  EXPECT_EQ(tail[tail.size() - 5], "  ***     p.asm:3:1: note: 'R' calls itself");
  EXPECT_EQ(tail[tail.size() - 3],
            "6 source lines, 17 output lines, no diagnostics, no warnings; stopped by a fatal "
            "error");
  EXPECT_EQ(lines_between(text, "     1  R ", ""),
            Lines{"     1  R                  1           1       1  X=#1"});
}

TEST(Listing, Tables) {
  std::string text = list(kLabelMacros + "spin:\nTWICE spin\nWAIT Spin, c\nSTOP\n").text;
  EXPECT_EQ(lines_between(text, "Macro name table", "Definition table"),
            (Lines{
                "Macro name table",
                "",
                " macro  name          params  first node  header  formal parameters",
                "------  ------------  ------  ----------  ------  -----------------",
                "     1  WAIT               2           1       1  lab=#1 var=#2",
                "     2  TWICE              1           5       6  lab=#1",
                "",
                "",
            }));
  EXPECT_EQ(lines_between(text, "Definition table", "Label table"),
            (Lines{
                "Definition table",
                "",
                "  node    line  macro         kind         mnemonic      operands",
                "------  ------  ------------  -----------  ------------  --------",
                "     1       2  WAIT          label        lab           #1",
                "     2       3  WAIT          instruction  LOAD          #2",
                "     3       4  WAIT          instruction  JPOS          #1",
                "     4       5  WAIT          mend         mend          WAIT",
                "     5       7  TWICE         call         WAIT          #1, a",
                "     6       8  TWICE         call         WAIT          #1, b",
                "     7       9  TWICE         mend         mend          TWICE",
                "",
                "",
            }));
  EXPECT_EQ(lines_between(text, "Label table", "Cross-reference"),
            (Lines{
                "Label table",
                "",
                " label  name            line  placed by     suffix",
                "------  ------------  ------  ------------  ------",
                "     1  spin              11  program",
                "     2  spina             12  WAIT          a (passed spin)",
                "     3  spinb             12  WAIT          b (passed spin)",
                "     4  Spinc             13  WAIT          c (passed Spin)",
                "",
                "",
            }));
}

// A call in a body is named at the body line that holds it, however many
// times and from wherever the body is expanded; a call in the source at its
// own line.
TEST(Listing, CrossReferenceNamesACallInABodyAtItsBodyLine) {
  struct Case {
    const char* what;
    std::string source;
    std::string row;  // the macro's row of the cross-reference
  };
  const Case cases[] = {
      {"a call in the source", "macro INC X\nADD X\nmend INC\n.code\nINC A\nINC B\n",
       "INC                1  5 6"},
      {"a call in a body, recorded as one",
       "macro INC X\nADD X\nmend INC\nmacro TWO X\nINC X\nINC X\nmend TWO\n.code\nTWO A\n"
       "TWO B\n",
       "INC                1  5 6"},
      // Recorded as an instruction, since INC came later: a call all the
      // same when it is replayed, named once at its body line.
      {"a body line that names a later macro",
       "macro TWO X\nINC X\nmend TWO\nmacro INC X\nADD X\nmend INC\n.code\nTWO A\nTWO B\n",
       "INC                4  2"},
  };
  for (const Case& c : cases) {
    std::string text = list(c.source).text;
    std::size_t at = text.find("Cross-reference of the macros");
    ASSERT_NE(at, std::string::npos) << c.what;
    std::size_t row = text.find("\nINC ", at);
    ASSERT_NE(row, std::string::npos) << c.what;
    EXPECT_EQ(text.substr(row + 1, text.find('\n', row + 1) - row - 1), c.row) << c.what;
  }
}

// The cross-reference: the lines that call each macro (a call in a body at
// its own line), and for each label where it was placed and the lines that
// use it as an operand (a use in an expansion at the line of the call);
// long lists wrap.
TEST(Listing, CrossReference) {
  std::string source = kLabelMacros + "spin:\nTWICE spin\nJMP spin\nWAIT Spin, c\nJPOS SPINA\n";
  for (int i = 0; i < 20; ++i) source += "WAIT far, x\n";
  std::string text = list(source).text;
  EXPECT_EQ(lines_between(text, "Cross-reference of the macros", "no such line"),
            (Lines{
                "Cross-reference of the macros",
                "",
                "name          header  called at",
                "------------  ------  ---------",
                "WAIT               1  7 8 14 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32",
                "                      33 34 35",
                "TWICE              6  12",
                "",
                "",
                "Cross-reference of the labels",
                "",
                "name          placed at                 used at",
                "------------  ------------------------  -------",
                "spin          11                        13",
                "spina         12 (WAIT, suffix a)       12 15",
                "spinb         12 (WAIT, suffix b)       12",
                "Spinc         14 (WAIT, suffix c)       14",
                "far           16 (WAIT)                 16",
                "fara          17 (WAIT, suffix a)       17",
                "farb          18 (WAIT, suffix b)       18",
                "farc          19 (WAIT, suffix c)       19",
                "fard          20 (WAIT, suffix d)       20",
                "fare          21 (WAIT, suffix e)       21",
                "farf          22 (WAIT, suffix f)       22",
                "farg          23 (WAIT, suffix g)       23",
                "farh          24 (WAIT, suffix h)       24",
                "fari          25 (WAIT, suffix i)       25",
                "farj          26 (WAIT, suffix j)       26",
                "fark          27 (WAIT, suffix k)       27",
                "farl          28 (WAIT, suffix l)       28",
                "farm          29 (WAIT, suffix m)       29",
                "farn          30 (WAIT, suffix n)       30",
                "faro          31 (WAIT, suffix o)       31",
                "farp          32 (WAIT, suffix p)       32",
                "farq          33 (WAIT, suffix q)       33",
                "farr          34 (WAIT, suffix r)       34",
                "fars          35 (WAIT, suffix s)       35",
            }));
}

TEST(Listing, EmptyTables) {
  std::string text = list("").text;
  EXPECT_NE(text.find("------\n(no macros)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("--------\n(no nodes)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("------\n(no labels)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("p.asm: warning: no '.code' line in the source"), std::string::npos);
}

// The listing goes to its sink a block at a time as it is made, never held
// whole; after a failed write nothing more is written and finish tells.
TEST(Listing, WrittenInBlocks) {
  std::string source = "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n.code\n";
  for (int i = 0; i < 20000; ++i) source += "INCR counter\n";
  MemorySink sink;
  ListingRun run = list(source, true, &sink);
  EXPECT_TRUE(run.ok);
  EXPECT_GT(run.text.size(), 4 * Listing::kBlockSize);
  EXPECT_GT(sink.writes, 4);
  EXPECT_LE(sink.largest, Listing::kBlockSize);

  MemorySink failing;
  failing.fails = true;
  EXPECT_FALSE(list(source, true, &failing).ok);
  EXPECT_EQ(failing.writes, 1);
}

// Past its bound the listing writes one line, then only what closes it: a
// fatal stop's line and the count. The pass goes on meanwhile. Rows and
// table rows are never written in part.
TEST(Listing, CutShortAtItsBound) {
  const std::string kCut =
      "  ***     the listing stops here: the rest would take it past its bound of 20000 bytes\n";
  std::string calls = "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n.code\n";
  for (int i = 0; i < 2000; ++i) calls += "INCR counter\n";
  std::string text = list(calls, true, nullptr, 20000).text;
  std::size_t cut = text.find(kCut);
  ASSERT_NE(cut, std::string::npos) << text;
  EXPECT_LE(cut, 20000u);
  EXPECT_EQ(text[cut - 1], '\n');
  EXPECT_EQ(text.substr(cut + kCut.size()),
            "\n2006 source lines, 6001 output lines, no diagnostics, no warnings; the listing cut "
            "short at its bound\n");

  // A runaway stop after the cut still ends the listing with its line.
  std::string runaway = "macro L X\nLOAD X\nLOAD X\nmend L\nmacro M X\n";
  for (int i = 0; i < 1000; ++i) runaway += "L X\n";
  runaway += "mend M\n.code\nM A\nM A\n";
  text = list(runaway, true, nullptr, 20000, {.max_output_bytes = 20000}).text;
  cut = text.find(kCut);
  ASSERT_NE(cut, std::string::npos) << text;
  EXPECT_EQ(text.substr(cut + kCut.size()),
            "  ***     p.asm:1008:1: error: expansion of 'M' too large: the output would pass "
            "20000 bytes [19]\n"
            "  ***     p.asm:2:1: note: the bound was passed on this line of 'L', 2 calls deep\n"
            "\n1008 source lines, 437 output lines, no diagnostics, no warnings; stopped by "
            "a fatal error; the listing cut short at its bound\n");

  // Tables past the bound.
  std::string labels = ".code\n";
  for (int i = 0; i < 600; ++i) labels += "L" + std::to_string(i) + ":\n";
  text = list(labels, true, nullptr, 45000).text;
  cut = text.find(kCut.substr(0, kCut.size() - 12));
  ASSERT_NE(cut, std::string::npos) << text;
  EXPECT_NE(text.find("Label table"), std::string::npos);
  EXPECT_LT(text.find("Label table"), cut);
  EXPECT_EQ(text.size(), cut + kCut.size());
  EXPECT_EQ(text[cut - 1], '\n');
}

}  // namespace
}  // namespace m30
