// End-to-end: the built program run in a fresh directory with the base name
// piped on standard input. Each row checks the exact console bytes, the exit
// status, aa.yy (written, or the earlier one left as it was), that NAME_1.asm
// is created empty, and that no other file is left behind.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "program_runner.h"

namespace m30_test {
namespace {

// Every run feeds the base name P, so each expected output starts with the same prompt and echoed
// name. The tests prepend this once and the rows hold only what follows. The name has to agree
// with the P.asm the tests write and the "P\n" they pipe in; changing one means changing all
// three.
const std::string kPrompt = prompt_and_echo("P");
// Ends a run that reported no error. Output is compared whole, so the space before the full stop,
// the two spaces after aa.yy and the missing final newline all count.
const std::string kClean = "\nFile contains no errors .\nIntermediate file aa.yy  has been written";
// Printed once after all diagnostics, however many there were, and paired with status 1. Runs that
// stop on the parameter stack ("stack empty", "stackfull") end with status 2 and show neither this
// text nor kClean.
const std::string kErrors = "\n Due to presence of errors, \nNo intermediate file was written";
// Comes after any diagnostics and before the closing summary. It is not an error by itself: the
// first PlainLines row expects it followed by kClean and status 0.
const std::string kNoCode = "\n code seg not encountered";
// Used both to seed aa.yy and as the expected content when the program must leave it alone. It
// spells out \r\n because it is compared as it stands, while a row's expected text goes through
// crlf() first.
const std::string kOldOutput = "earlier aa.yy\r\n";

// Builds one diagnostic. The line number is passed as text so its zero padding is written out, as
// in "002", and the message is copied exactly, including the leading or trailing spaces some of
// them carry. The newline comes first and none follows, so diagnostics can be joined with + and
// then closed by kNoCode, kErrors or a stack message.
std::string error(const char* line_no, const std::string& message) {
  // The conversion to std::string is needed: without it the first + would have two character
  // pointers, which does not compile.
  return "\nError (" + std::string(line_no) + ") :- " + message;
}

// One table row. Rows are brace-initialised by position, so reordering or inserting a field means
// changing each table.
struct Case {
  // Shown only through PrintTo. The test name is built from the row index instead, because titles
  // hold spaces and punctuation that googletest does not accept in names; inserting a row
  // therefore renames those after it in its table.
  const char* title;
  // A std::string so that it can hold a NUL. The NUL row passes the length 25 explicitly, since
  // building it from the bare literal would stop after the 12 bytes of ".code\nLOAD X".
  std::string source;   // the bytes of P.asm
  // Diagnostics appear in the order the program prints them, and two may carry the same line
  // number, as when one source line breaks two rules.
  std::string console;  // what follows the prompt and the echoed name
  // 0 for a clean pass, 1 when errors were reported and the pass ran to its end, 2 when the
  // parameter stack ended the run. Status 2 wins even if errors came first, as in the row with a
  // nested header and a stray mend.
  int status;
  // Set exactly in the rows with status 0. Written with plain \n, and starting with the single
  // space that opens the output. An empty source still expects " ", which is different from having
  // no value.
  std::optional<std::string> aa;  // the output text; none: aa.yy left as it was
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case. Without it a failing row would be described by a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.title;
}

// Holds no state of its own; the four tables below all instantiate this one fixture, so a new
// table needs only rows and no new test body.
class EndToEnd : public ::testing::TestWithParam<Case> {};

// Leaves old files in the directory, runs the program once, then compares everything it left
// behind. The checks are EXPECT rather than ASSERT, so one run reports each mismatch of a row
// together.
TEST_P(EndToEnd, ConsoleStatusAndFiles) {
  const Case& c = GetParam();
  TempDir dir;
  dir.write("P.asm", c.source);
  // Old content makes the later check for an empty file meaningful: it passes only if the program
  // truncates a file that already exists, not merely if it creates a new one.
  dir.write("P_1.asm", "stale intermediate text");
  // Serves both outcomes. After errors it shows that the earlier output survives; after a clean
  // pass it shows that the old text was replaced, since leftover or appended bytes would break the
  // comparison.
  dir.write("aa.yy", kOldOutput);
  RunResult run = run_program(dir, "P\n");
  EXPECT_EQ(run.output, kPrompt + c.console);
  EXPECT_EQ(run.status, c.status);
  // A row without text expects the seeded bytes back unchanged, so an aa.yy that was emptied,
  // deleted or partly written fails here.
  EXPECT_EQ(dir.read("aa.yy"), c.aa ? crlf(*c.aa) : kOldOutput);
  // Holds for each row whatever its status, including the runs that stop early with status 2.
  EXPECT_EQ(dir.read("P_1.asm"), "");
  // Catches stray files. Since aa.yy was seeded, its presence here does not prove the program
  // wrote it; the content check above does that.
  EXPECT_EQ(dir.listing(), "P.asm P_1.asm aa.yy");
}

const std::string kIncr = lines({"macro INCR X", "LOAD X", "ADD ONE", "STORE X", "mend INCR"});
const std::string kRepeat = lines({"macro REPEAT L", "L:", "JMP L", "mend REPEAT"});

// Plain lines, program labels and the reading of the source.
INSTANTIATE_TEST_SUITE_P(
    PlainLines, EndToEnd,
    ::testing::Values(
        Case{"instructions and a label", lines({"A:", "LOAD X", "STOP"}), kNoCode + kClean, 0,
             " A:\nLOAD\t\tX\nSTOP\t\t\n"},
        Case{"blank lines, comments and separators",
             lines({".code", "", "; set up", "STOP ; halt", "X DB 5", "LOAD,X", "LOAD X;next",
                    "LOAD;X", "\tADD  ONE , TWO"}),
             kClean, 0,
             " .code\t\t\n\t\t\nSTOP\t\t;\nX\t\tDB\nLOAD\t\tX\nLOAD\t\tX;next\nLOAD;X\t\t\n"
             "ADD\t\tONE\n"},
        Case{".code in any letter case", lines({".CODE", "STOP"}), kClean, 0,
             " .CODE\t\t\nSTOP\t\t\n"},
        Case{"tokens after a label, and a label twice", lines({".code", "L1: LOAD X", "l1:"}),
             error("002", "Illegal parameters after the label") +
                 error("003", "Reoccurance of label ") + kErrors,
             1, std::nullopt},
        Case{"a lone ':' is never a repeated label", lines({".code", ":", ":", "L:", ":"}), kClean,
             0, " .code\t\t\n:\n:\nL:\n:\n"},
        Case{"a 79-character line is followed by an empty one",
             lines({"LOAD X" + std::string(73, ' '), ".code", "A:", "A:"}),
             error("005", "Reoccurance of label ") + kErrors, 1, std::nullopt},
        Case{"a longer line is split after 79 characters",
             lines({".code", "LOAD " + std::string(74, 'Y') + "ZZZ"}), kClean, 0,
             " .code\t\t\nLOAD\t\t" + std::string(74, 'Y') + "\nZZZ\t\t\n"},
        Case{"carriage returns are dropped", "LO\rAD X\r\n.code\r\n\r\nSTOP\r\n", kClean, 0,
             " LOAD\t\tX\n.code\t\t\n\t\t\nSTOP\t\t\n"},
        Case{"Ctrl-Z ends the source",
             ".code\nSTOP\n\x1a"
             "A:\nA:\n",
             kClean, 0, " .code\t\t\nSTOP\t\t\n"},
        Case{"a NUL byte ends its line", std::string(".code\nLOAD X\0 A: A:\nSTOP\n", 25), kClean,
             0, " .code\t\t\nLOAD\t\tX\nSTOP\t\t\n"},
        Case{"a last line without line end", ".code\nSTOP", kClean, 0, " .code\t\t\nSTOP\t\t\n"},
        Case{"an empty source", "", kNoCode + kClean, 0, " "},
        Case{"labels that differ in a byte other than a letter are two labels",
             lines({".code", "[A:", "{A:", "@:", "`:", "_:", "\x7f:"}), kClean, 0,
             " .code\t\t\n[A:\n{A:\n@:\n`:\n_:\n\x7f:\n"},
        Case{"labels that differ in a letter's case are one", lines({".code", "[A:", "{a:", "[a:"}),
             error("004", "Reoccurance of label ") + kErrors, 1, std::nullopt}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Macro definitions and their diagnostics.
INSTANTIATE_TEST_SUITE_P(
    Definitions, EndToEnd,
    ::testing::Values(
        Case{"a definition produces no output", kIncr + lines({".code", "STOP"}), kClean, 0,
             " .code\t\t\nSTOP\t\t\n"},
        Case{"nested header, then a stray mend",
             lines({"macro OUTER X", "macro INNER Y", "LOAD Y", "mend INNER", "LOAD X",
                    "mend OUTER"}),
             error("002", "Nested macro definition is not allowed") +
                 error("002", "Only one parameter is allowed ") +
                 error("004", "Illegal termination of macro") + "\n stack empty ",
             2, std::nullopt},
        Case{"labels in a body", lines({"macro TWICE A L", "LOOP:", "L: LOAD Y", "mend TWICE"}),
             error("002", "Label needs to be passed as parameter") +
                 error("003", "Illegal parameters after the label") + kNoCode + kErrors,
             1, std::nullopt},
        Case{"closing lines",
             lines({"macro I1 X", "LOAD X", "mend", "macro I2 X", "LOAD X", "mend OTHER",
                    "macro I3 X", "LOAD X", "mend I3 X", "macro I4", "LOAD A", "mend ; done here",
                    "macro I5", "LOAD A", "mend i5 ; done", ".code"}),
             error("003", "Illegal termination of macro") +
                 error("006", "Illegal termination of macro") +
                 error("009", "Illegal parameters after the mend (macroname)") +
                 error("012", "Illegal termination of macro") +
                 error("012", "Illegal parameters after the mend (macroname)") + kErrors,
             1, std::nullopt},
        Case{"a recorded call with the wrong count",
             kIncr + lines({"macro TWO A", "INCR A B", "INCR A", "mend TWO", ".code"}),
             error("007", "Illegal no of parameters.") + kErrors, 1, std::nullopt},
        Case{"body instructions take one operand",
             lines({"macro M X", "LOAD X Y", "STOP", "STOP ; halt", "STOP ;halt", "LOAD X ; note",
                    "", "mend M", ".code"}),
             error("002", "Only one parameter is allowed ") +
                 error("003", "Atleast one parameter after the instuction") +
                 error("004", "Only one parameter is allowed ") +
                 error("004", "Atleast one parameter after the instuction") +
                 error("005", "Atleast one parameter after the instuction") +
                 error("007", "Atleast one parameter after the instuction") + kErrors,
             1, std::nullopt},
        Case{"headers: no name, a keyword, defined twice",
             lines({"macro", "mend", "macro load", "mend LOAD", "macro INCR", "mend INCR",
                    "macro INCR", "mend INCR", "macro ; X Y", "mend ;", ".code"}),
             error("001", " Macro name is missing") + error("003", "keyword used as macro name.") +
                 error("007", "Multiple definition of macro.") +
                 error("009", " Macro name is missing") + kErrors,
             1, std::nullopt},
        Case{"a header after .code", lines({".code", "macro LATE", "mend LATE", "STOP"}),
             error("002", "Macro def not allowed after .code") + kErrors, 1, std::nullopt},
        Case{".code inside a definition ends the time for definitions",
             lines({"macro M X", ".code", "mend M", "macro N", "mend N", "STOP"}),
             error("002", "Atleast one parameter after the instuction") +
                 error("004", "Macro def not allowed after .code") + kErrors,
             1, std::nullopt},
        Case{"a tenth formal parameter",
             lines({"macro TEN A B C D E F G H I J K", "mend TEN", "macro NINE A B C D E F G H I",
                    "LOAD I", "mend NINE", ".code"}),
             error("001", "Too many parameters for macro.") + kErrors, 1, std::nullopt},
        Case{"a ninth parameter is replayed",
             lines({"macro NINE A B C D E F G H I", "LOAD I", "STORE A", "mend NINE", ".code",
                    "NINE 1 2 3 4 5 6 7 8 9"}),
             kClean, 0, " .code\t\t\nLOAD\t\t9\nSTORE\t\t1\n"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Calls from the source and the parameter stack.
INSTANTIATE_TEST_SUITE_P(
    Calls, EndToEnd,
    ::testing::Values(
        Case{"the INCR example", kIncr + lines({".code", "INCR A", "STOP"}), kClean, 0,
             " .code\t\t\nLOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\nSTOP\t\t\n"},
        Case{"letter case, comments and commas in calls",
             lines({"macro SWAP X Y", "LOAD X", "STORE Y", "MEND swap", "macro INCR X", "LOAD X",
                    "mend INCR", ".code", "incr A ; bump", "SWAP A,B"}),
             kClean, 0, " .code\t\t\nLOAD\t\tA\nLOAD\t\tA\nSTORE\t\tB\n"},
        Case{"a macro without parameters replays '#' operands as written",
             lines({"macro N", "LOAD #1", "JMP #", "mend N", ".code", "N"}), kClean, 0,
             " .code\t\t\nLOAD\t\t#1\nJMP\t\t#\n"},
        Case{"an expansion does not advance line_no",
             lines({"macro INCR X", "LOAD X", "mend INCR", ".code", "A:", "INCR A", "A:"}),
             error("007", "Reoccurance of label ") + kErrors, 1, std::nullopt},
        Case{"an empty body", lines({"macro E", "mend E", ".code", "E", "STOP"}), kClean, 0,
             " .code\t\t\nSTOP\t\t\n"},
        Case{"wrong argument counts, and the pass goes on",
             kIncr + lines({".code", "INCR", "INCR A B", "INCR A", "A:", "A:"}),
             error("007", "Illegal no of parameters for call to macro.") +
                 error("008", "Illegal no of parameters for call to macro.") +
                 error("011", "Reoccurance of label ") + kErrors,
             1, std::nullopt},
        Case{"a call on a last line without line end", kIncr + ".code\nINCR A", kClean, 0,
             " .code\t\t\nLOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\n"},
        Case{"a stray mend", lines({".code", "STOP", "mend X"}), "\n stack empty ", 2,
             std::nullopt},
        Case{"recursion stops at the full stack",
             lines({"macro R X", "LOAD X", "R X", "mend R", ".code", "R A"}), "\nstackfull", 2,
             std::nullopt},
        Case{"macro names that differ in a byte other than a letter are two macros",
             lines({"macro [M X", "LOAD X", "mend [M", "macro {M X", "STORE X", "mend {M", ".code",
                    "{m V", "[m W"}),
             kClean, 0, " .code\t\t\nSTORE\t\tV\nLOAD\t\tW\n"},
        Case{"parameters that differ in a byte other than a letter are two parameters",
             lines({"macro P [X {X", "LOAD [x", "STORE {x", "mend P", ".code", "P A B"}), kClean, 0,
             " .code\t\t\nLOAD\t\tA\nSTORE\t\tB\n"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Nested calls and labels placed by expansions.
INSTANTIATE_TEST_SUITE_P(
    NestedCallsAndLabels, EndToEnd,
    ::testing::Values(
        Case{"repeated calls give suffixes",
             kRepeat + lines({".code", "REPEAT BACK", "REPEAT BACK", "REPEAT BACK"}), kClean, 0,
             " .code\t\t\nBACK:\nJMP\t\tBACK\nBACKa:\nJMP\t\tBACKa\nBACKb:\nJMP\t\tBACKb\n"},
        Case{"the suffix goes on the name as passed",
             kRepeat + lines({".code", "REPEAT BACK", "REPEAT back"}), kClean, 0,
             " .code\t\t\nBACK:\nJMP\t\tBACK\nbacka:\nJMP\t\tbacka\n"},
        Case{"a program label takes a suffix when passed",
             kRepeat + lines({".code", "BACK:", "REPEAT BACK"}), kClean, 0,
             " .code\t\t\nBACK:\nBACKa:\nJMP\t\tBACKa\n"},
        Case{"a program label after an expansion placed it",
             kRepeat + lines({".code", "REPEAT BACK", "BACK:"}),
             error("007", "Reoccurance of label ") + kErrors, 1, std::nullopt},
        Case{"callers keep the name they passed",
             lines({"macro B L", "L:", "mend B", "macro A L", "B L", "JMP L", "mend A", ".code",
                    "A X", "A X"}),
             kClean, 0, " .code\t\t\nX:\nJMP\t\tX\nXa:\nJMP\t\tX\n"},
        Case{"a forward jump uses the name as passed",
             lines({"macro LOOP L", "JMP L", "L:", "JMP L", "mend LOOP", ".code", "LOOP X",
                    "LOOP X"}),
             kClean, 0, " .code\t\t\nJMP\t\tX\nX:\nJMP\t\tX\nJMP\t\tX\nXa:\nJMP\t\tXa\n"},
        Case{"a label passed through two levels",
             lines({"macro C L", "L:", "JMP L", "mend C", "macro B L", "C L", "JMP L", "mend B",
                    "macro A L", "B L", "JMP L", "mend A", ".code", "A Q", "A Q"}),
             kClean, 0,
             " .code\t\t\nQ:\nJMP\t\tQ\nJMP\t\tQ\nJMP\t\tQ\nQa:\nJMP\t\tQa\nJMP\t\tQ\nJMP\t\tQ\n"},
        Case{"literal arguments pass their own text",
             lines({"macro M X Y", "LOAD X", "STORE Y", "mend M", "macro C P", "M LIT P", "mend C",
                    ".code", "C V"}),
             kClean, 0, " .code\t\t\nLOAD\t\tLIT\nSTORE\t\tV\n"},
        Case{"a macro defined after the calling body",
             lines({"macro F X", "G X", "G LIT", "mend F", "macro G Y", "LOAD Y", "mend G", ".code",
                    "F A"}),
             kClean, 0, " .code\t\t\nLOAD\t\tA\nLOAD\t\tLIT\n"},
        Case{"a reference that names no argument is literal",
             lines({"macro M X", "LOAD X", "mend M", "macro C A B", "M #3", "mend C", ".code",
                    "C P Q"}),
             kClean, 0, " .code\t\t\nLOAD\t\t#3\n"},
        Case{"a nested header is replayed as an instruction",
             lines({"macro OUTER X", "macro INNER Y", "mend OUTER", ".code", "OUTER A", "STOP"}),
             error("002", "Nested macro definition is not allowed") +
                 error("002", "Only one parameter is allowed ") + kErrors,
             1, std::nullopt}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// A 27th placement of one name finds no letter left for a suffix.
TEST(EndToEndLabels, SuffixesEndAtZ) {
  std::string source = kRepeat + ".code\n";
  for (int i = 0; i < 28; ++i) source += "REPEAT BACK\n";
  // Unlike the table test, no earlier aa.yy is written here, so this covers a failed run in a
  // directory that never had one.
  TempDir dir;
  dir.write("P.asm", source);
  RunResult run = run_program(dir, "P\n");
  // Exactly one diagnostic is expected, so the 27 calls before it must pass silently. Its number,
  // 033, also shows that expanded lines are not counted as source lines.
  EXPECT_EQ(run.output, kPrompt + error("033", "Too many expansions of label ") + kErrors);
  EXPECT_EQ(run.status, 1);
  // The text read() gives for a file that does not exist: a run with errors must not create aa.yy,
  // not even an empty one.
  EXPECT_EQ(dir.read("aa.yy"), "<absent>");
}

}  // namespace
}  // namespace m30_test
