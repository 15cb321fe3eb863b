#include "playground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "command_line_driver.h"
#include "crlf.h"
#include "memory_platform.h"
#include "standard_streams.h"

namespace m30::web {
namespace {

PlaygroundRun run(const std::string& source, bool warnings = true) {
  return run_playground(source, {.name = "t.asm", .warnings = warnings});
}

// A message as "KIND LINE: TEXT" with TEXT after the location, so a case
// states what the page shows and where a click on it leads.
std::string summary(const Message& m) {
  const char* kinds[] = {"error", "note", "warning", "fatal"};
  return std::string(kinds[static_cast<int>(m.kind)]) + " " + std::to_string(m.line_no) + ": " +
         m.text;
}

std::vector<std::string> summaries(const PlaygroundRun& r) {
  std::vector<std::string> all;
  for (const Message& m : r.messages) all.push_back(summary(m));
  return all;
}

TEST(Playground, WritesTheTextOnlyWithoutDiagnostics) {
  PlaygroundRun ok = run("macro INCR v\nLOAD v\nADD one\nmend INCR\n.code\nINCR a\n");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.text.str(), " .code\t\t\nLOAD\t\ta\nADD\t\tone\n");
  EXPECT_TRUE(ok.messages.empty());
  EXPECT_EQ(ok.fatal, "");

  PlaygroundRun failed = run(".code\nLOAD a\ndone:\ndone:\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.text.str(), " ");
  EXPECT_EQ(failed.fatal, "");
}

TEST(Playground, MessagesNameTheirLinesAsTheCommandLineModePrintsThem) {
  std::string source = "macro M x\nx:\nmend M\n.code\n";
  for (int i = 0; i < 28; ++i) source += "M a\n";
  source += "STOP ; halt\n";
  EXPECT_EQ(summaries(run(source)),
            (std::vector<std::string>{
                "error 2: t.asm:2:1: error: label 'a' cannot be placed again: 'a' and 'aa' to "
                "'az' are all taken [16]",
                "note 32: t.asm:32:1: note: in expansion of macro 'M'",
                "warning 33: t.asm:33:6: warning: ';' starts a comment but is copied as the "
                "operand of 'STOP'; write the comment on a line of its own [-Wcomment-operand]",
            }));
}

TEST(Playground, WarningsCanBeTurnedOff) {
  EXPECT_EQ(summaries(run("LOAD a\n")),
            (std::vector<std::string>{
                "warning 0: t.asm: warning: no '.code' line in the source [-Wmissing-code]"}));
  EXPECT_TRUE(run("LOAD a\n", false).messages.empty());
  EXPECT_EQ(run("LOAD a\n", false).status, 0);
}

TEST(Playground, AFatalStopEndsTheMessagesAndWritesNoText) {
  PlaygroundRun r = run(".code\ndone:\ndone:\nmend\nLOAD a\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.fatal, "t.asm:4:1: error: 'mend' outside any macro definition [18]");
  EXPECT_EQ(summaries(r),
            (std::vector<std::string>{
                "error 3: t.asm:3:1: error: label 'done' is already placed at line 2 [13]",
                "fatal 4: t.asm:4:1: error: 'mend' outside any macro definition [18]",
            }));
  EXPECT_EQ(r.text.str(), " ");

  // A stop's note follows its line.
  PlaygroundRun deep = run("macro F a\nSTORE a\nF a\nmend F\n.code\nF x\n");
  EXPECT_EQ(deep.status, 2);
  EXPECT_EQ(summaries(deep),
            (std::vector<std::string>{
                "fatal 6: t.asm:6:1: error: calls nested too deep: calling 'F' would pass the 49 "
                "entries of the parameter stack [17]",
                "note 3: t.asm:3:1: note: 'F' calls itself",
            }));
  EXPECT_EQ(deep.messages.front().text, deep.fatal);
}

TEST(Playground, ErrorsCarryTheirNumbers) {
  PlaygroundRun r = run("macro M x\nx:\nmend M\nmacro M\nmend M\n.code\nM a, b\n");
  std::vector<int> numbers;
  for (const Message& m : r.messages) numbers.push_back(m.number);
  EXPECT_EQ(numbers, (std::vector<int>{11, 12}));
  // Warnings and notes have none; fatal stops have theirs.
  EXPECT_EQ(run("LOAD a\n").messages.at(0).number, 0);
  EXPECT_EQ(run("mend\n").messages.at(0).number, 18);
}

// A name that looks like a location is still only the name.
TEST(Playground, ReadsTheLineAfterTheNameAsGiven) {
  PlaygroundRun r = run_playground(".code\ndone:\ndone:\n", {.name = "a:7:b.asm"});
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].line_no, 3);
  EXPECT_EQ(r.messages[0].column, 1);
  EXPECT_EQ(r.messages[0].kind, MessageKind::error);
  EXPECT_TRUE(r.messages[0].text.starts_with("a:7:b.asm:3:1: error: ")) << r.messages[0].text;
}

// The page is not flooded: past the kept messages only the stop's line is
// added, and the rest are counted.
TEST(Playground, KeepsABoundedNumberOfMessages) {
  std::string source = ".code\n";
  for (std::size_t i = 0; i < kMessagesKept + 4; ++i) source += "done:\n";
  source += "mend\n";
  PlaygroundRun r = run(source);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.messages.size(), kMessagesKept + 1);
  EXPECT_EQ(r.messages_left_out, 3u);
  EXPECT_EQ(r.messages.back().kind, MessageKind::fatal);
  EXPECT_EQ(r.errors, kMessagesKept + 3);  // the first done: is none
}

// Every diagnostic is counted, though its lines (an error raised in an
// expansion has a note under it) pass the messages kept.
TEST(Playground, CountsEveryDiagnosticRaised) {
  std::string source = "macro M x\nx:\nmend M\n.code\n";
  const std::size_t calls = kMessagesKept;
  for (std::size_t i = 0; i < calls; ++i) source += "M a\n";
  PlaygroundRun r = run(source);
  std::size_t kept = 0;
  for (const Message& m : r.messages) kept += m.kind == MessageKind::error ? 1 : 0;
  // The first placement and the 26 with a suffix raise nothing.
  EXPECT_EQ(r.errors, calls - 27);
  EXPECT_LT(kept, r.errors);
}

TEST(Playground, PlacesEachLineOfTheTextAtItsSourceLine) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<long> origins;
  };
  const std::vector<Case> cases = {
      {"copied lines and a label", ".code\nLOAD a\nhere:\nSTOP\n", {1, 2, 3, 4}},
      {"an expansion at its call",
       "macro INCR v\nLOAD v\nADD one\nmend INCR\n.code\nINCR a\nSTOP\n",
       {5, 6, 6, 7}},
      {"a nested call at the outermost call",
       "macro A\nLOAD a\nmend A\nmacro B v\nA\nv:\nmend B\n.code\nB x\nB y\n",
       {8, 9, 9, 10, 10}},
      // The comment's rest, read as a line of its own, is copied; it stands
      // on the line of the file it is on.
      {"after a line cut by the read",
       ".code\n; " + std::string(100, 'x') + "\nLOAD a\n",
       {1, 2, 3}},
      {"no text after a diagnostic", ".code\ndone:\ndone:\n", {}},
      {"no text after a fatal stop", ".code\nmend\n", {}},
  };
  for (const Case& c : cases) {
    PlaygroundRun r = run(c.source);
    EXPECT_EQ(r.origins, c.origins) << c.what;
    EXPECT_EQ(r.text_lines, c.origins.size()) << c.what;
  }
}

// Past what the pane shows the lines are counted, not placed.
TEST(Playground, PlacesOnlyTheLinesThePaneShows) {
  std::string source = "macro M\n";
  for (int i = 0; i < 16; ++i) source += "LOAD x\n";
  source += "mend M\n.code\n";
  for (int i = 0; i < 40000; ++i) source += "M\n";
  PlaygroundRun r = run(source);
  ASSERT_EQ(r.status, 0);
  std::string text = r.text.str();
  ASSERT_GT(text.size(), kTextShown);
  EXPECT_EQ(r.text_lines, static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')));
  std::string_view shown = std::string_view(text).substr(0, kTextShown);
  ASSERT_EQ(r.origins.size(),
            static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')));
  EXPECT_EQ(r.origins.front(), 19);  // .code
  // The 16 lines of the call on source line 20 + k follow the .code line.
  for (std::size_t k = 0; k + 1 < r.origins.size(); k += 997) {
    EXPECT_EQ(r.origins[k + 1], static_cast<long>(20 + k / 16)) << k;
  }
}

// The calls line k of the text came through, the outermost first, each as
// "MACRO BODY_LINE/SOURCE_LINE": its body line counted from 1 and the source
// line that body line was recorded from.
std::string chain_of(const PlaygroundRun& r, std::size_t k) {
  std::vector<std::string> names;
  std::string name;
  for (char c : r.macro_names.bytes()) {
    if (c == '\0') {
      names.push_back(name);
      name.clear();
    } else {
      name.push_back(c);
    }
  }
  std::string chain;
  NodeIndex node = r.line_nodes.at(k);
  for (std::int32_t f = r.line_frames.at(k); f >= 0 && node != kNoNode;
       f = r.chain_frames[static_cast<std::size_t>(f)].parent) {
    const ChainFrame& frame = r.chain_frames[static_cast<std::size_t>(f)];
    std::string level = names.at(frame.macro) + " " +
                        std::to_string(node - r.macro_first_nodes.at(frame.macro) + 1) + "/" +
                        std::to_string(r.node_lines.at(node));
    chain = chain.empty() ? level : level + " " + chain;
    node = frame.call_node;
  }
  return chain;
}

TEST(Playground, TellsTheCallsEachLineCameThrough) {
  PlaygroundRun r =
      run("macro A\nLOAD a\nmend A\nmacro B v\nSTORE v\nA\nv:\nmend B\n.code\nB x\nLOAD y\n");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> chains;
  for (std::size_t k = 0; k < r.origins.size(); ++k) chains.push_back(chain_of(r, k));
  EXPECT_EQ(chains, (std::vector<std::string>{"", "B 1/5", "B 2/6 A 1/2", "B 3/7", ""}));
  EXPECT_EQ(r.text.str(), " .code\t\t\nSTORE\t\tx\nLOAD\t\ta\nx:\nLOAD\t\ty\n");
}

// Each diagnostic, at the token it was raised at, in the editor's count from
// the start of the pass's line: after a character of two bytes, in a line
// the 79-character read cut, and in an expansion (the call's token, and the
// body line replayed).
TEST(Playground, PlacesEachDiagnosticAtItsToken) {
  std::string suffixes = "macro M x\nx:\nmend M\n.code\n";
  for (int i = 0; i < 28; ++i) suffixes += "  M a\n";
  struct Case {
    const char* what;
    std::string source;
    bool utf8;
    DiagnosticPlace place;
  };
  const std::vector<Case> cases = {
      {"a label placed twice", ".code\ndone:\n  done:\n", true, {3, 2, 7, 0}},
      {"after a character of two bytes", ".code\n\xc3\xa9: x\n", true, {2, 3, 4, 0}},
      {"the same bytes in a code page", ".code\n\xc3\xa9: x\n", false, {2, 4, 5, 0}},
      {"in the rest of a cut line, at its line of the file",
       ".code\n; " + std::string(77, 'x') + "done: y\n",
       true,
       {2, 85, 86, 0}},
      {"in an expansion", suffixes, true, {32, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    PlaygroundRun r = run_playground(c.source, {.name = "t.asm", .count = {.utf8 = c.utf8}});
    ASSERT_EQ(r.places.size(), 1u) << c.what;
    const DiagnosticPlace& p = r.places[0];
    EXPECT_EQ(std::tie(p.line_no, p.from, p.to, p.body_line),
              std::tie(c.place.line_no, c.place.from, c.place.to, c.place.body_line))
        << c.what;
  }
}

// Each message tells its kind, the line and column it prints, and its
// number, as the command-line mode made it.
TEST(Playground, MessagesTellTheirPlaceAsPrinted) {
  struct Case {
    const char* what;
    const char* source;
    std::vector<std::string> messages;  // "KIND LINE:COLUMN #NUMBER"
  };
  const Case cases[] = {
      {"an error at its token's column", ".code\n  done:\n\tdone:\n", {"error 3:2 #13"}},
      {"a warning that names no line", "LOAD a\n", {"warning 0:0 #0"}},
      {"a stop and its note",
       "macro F a\nSTORE a\n  F a\nmend F\n.code\nF x\n",
       {"fatal 6:1 #17", "note 3:3 #0"}},
      {"a stop that names no line", "mend\n", {"fatal 1:1 #18"}},
  };
  const char* kinds[] = {"error", "note", "warning", "fatal"};  // MessageKind
  for (const Case& c : cases) {
    PlaygroundRun r = run_playground(c.source, {.name = "t.asm"});
    std::vector<std::string> seen;
    for (const Message& m : r.messages) {
      seen.push_back(std::string(kinds[static_cast<int>(m.kind)]) + " " +
                     std::to_string(m.line_no) + ":" + std::to_string(m.column) + " #" +
                     std::to_string(m.number));
    }
    EXPECT_EQ(seen, c.messages) << c.what;
  }
}

// The text with each "\n" as "\r\n", as aa.yy holds it.
std::string crlf_of(std::string_view text) {
  std::string crlf(2 * text.size(), '\0');
  crlf.resize(to_crlf(text, crlf.data()));
  return crlf;
}

// Standard output and standard error of a command-line run, in memory.
class CapturedStreams final : public StandardStreams {
 public:
  void print(std::string_view text) override { out.append(text); }
  void print_error(std::string_view text) override { err.append(text); }
  void write_crlf(std::span<const std::string_view> blocks) override {
    for (std::string_view block : blocks) out += crlf_of(block);
  }
  void send(ByteSource& bytes) override {
    char buffer[4096];
    for (long n; (n = bytes.read(buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  bool finish(std::string_view) override { return true; }

  std::string out;
  std::string err;
};

// The playground gives what the command-line mode gives for the same source:
// its exit status, its standard error line for line, aa.yy's bytes and the
// listing.
TEST(Playground, GivesWhatTheCommandLineModeGives) {
  std::string suffixes = "macro M x\nx:\nmend M\n.code\n";
  for (int i = 0; i < 28; ++i) suffixes += "M a\n";
  const std::vector<std::string> sources = {
      "",
      ".code\nLOAD a\nSTOP\n",
      "macro INCR v\nLOAD v\nADD one\nSTORE v\nmend INCR\n.code\nINCR a\nINCR b, c\n",
      suffixes,
      "macro OPEN v\nLOAD v\n",
      ".code\nSTOP ; halt\n; " + std::string(100, 'x') + "\nLOAD a\n",
      "macro F a\nSTORE a\nF a\nmend F\n.code\nF x\n",
      ".code\ndone:\ndone:\nmend\n",
      "macro A\nmacro B\nmend B\nmend A\n",
  };
  for (bool warnings : {true, false}) {
    for (const std::string& source : sources) {
      MemoryFileSystem files;
      files.files["t.asm"] = source;
      CapturedStreams io;
      // The page shows the messages without the line and caret under them.
      std::vector<std::string_view> args = {"-fno-caret", "-o", "-", "-l", "t.lst", "t.asm"};
      if (!warnings) args.insert(args.begin(), "-w");
      int status = run_command_line(args, io, files);

      PlaygroundRun r = run_playground(source, {.name = "t.asm", .warnings = warnings});
      EXPECT_EQ(r.status, status) << source;
      std::string err;
      for (const Message& m : r.messages) err += m.text + "\n";
      EXPECT_EQ(err, io.err) << source;
      EXPECT_EQ(status == 0 ? crlf_of(r.text.str()) : "", io.out) << source;
      std::string text = r.text.str();
      EXPECT_EQ(
          r.text_lines,
          status == 0 ? static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) : 0)
          << source;
      EXPECT_EQ(r.listing, files.files["t.lst"]) << source;
      EXPECT_FALSE(r.listing_cut);
    }
  }
}

}  // namespace
}  // namespace m30::web
