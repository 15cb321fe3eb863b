// A command-line run on in-memory streams and files, under small bounds:
// where the text and the listing go, and how the bounds end them.

#include "command_line/command_line_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing.h"
#include "memory_platform.h"

namespace m30 {
namespace {

// Standard output and standard error in memory, standard output with the
// bytes as they would reach it.
class MemoryStreams final : public StandardStreams {
 public:
  void print(std::string_view text) override { out.append(text); }
  void print_error(std::string_view text) override { err.append(text); }
  void write_crlf(std::span<const std::string_view> blocks) override {
    for (std::string_view block : blocks) {
      for (char c : block) {
        if (c == '\n') out += '\r';
        out += c;
      }
    }
  }
  void send(ByteSource& bytes) override {
    char buffer[256];
    for (long n; (n = bytes.read(buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  bool finish(std::string_view) override { return true; }

  std::string out;
  std::string err;
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

struct Faults {
  bool held_fails = false;  // no room to hold the text
  bool read_fails = false;  // a read error after the last byte of the source
  std::size_t read_size = 1 << 16;
  std::set<std::string> commit_fails{};  // names not put in place (a rename refused)
  std::set<std::string> in_place{};      // names written in place, with no way back
  bool undo_fails = false;
  std::map<std::string, std::string> before{};  // files there before the run
};

Outcome run(std::vector<std::string_view> args, const std::string& source, Limits limits = {},
            std::uint64_t listing_bound = Listing::kBound, Faults faults = {}) {
  MemoryStreams io;
  MemoryFileSystem files;
  files.files["p.asm"] = source;
  files.held_fails = faults.held_fails;
  files.read_fails = faults.read_fails;
  files.read_size = faults.read_size;
  files.commit_fails = faults.commit_fails;
  files.in_place = faults.in_place;
  files.undo_fails = faults.undo_fails;
  for (const auto& [name, bytes] : faults.before) files.files[name] = bytes;
  int status = run_command_line(args, io, files, limits, {}, listing_bound);
  files.files.erase("p.asm");
  return {status, io.out, io.err, files.files};
}

const std::string kProg = "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n.code\nINCR A\n";
const std::string kProgText = " .code\t\t\r\nLOAD\t\tA\r\nADD\t\tONE\r\nSTORE\t\tA\r\n";

// For standard output the text is held until the verdict, and sent then;
// where nothing can be held, it is kept in memory.
TEST(CommandLineRun, StandardOutputGetsTheTextAfterTheVerdict) {
  for (bool held_fails : {false, true}) {
    SCOPED_TRACE(held_fails ? "kept in memory" : "held");
    Outcome clean = run({"-o", "-", "p"}, kProg, {}, Listing::kBound, {.held_fails = held_fails});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, kProgText);
    EXPECT_EQ(clean.err, "");
    Outcome failed =
        run({"-o", "-", "p"}, kProg + "A:\nA:\n", {}, Listing::kBound, {.held_fails = held_fails});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
  }
}

// Every output is made in full before any is put in place; what is put in
// place by a rename comes before what is written in place, standard output
// last, and a failure takes back what came before it, or names what stays.
TEST(CommandLineRun, NothingStaysFromAFailedVerdict) {
  const std::map<std::string, std::string> kOld = {{"p.lst", "old listing"},
                                                   {"out.yy", "old text"}};
  struct Case {
    const char* what;
    std::vector<std::string_view> args;
    Faults faults;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;  // besides the listing, when "<new>"
  };
  const Case cases[] = {
      {"the text's rename refused after the listing's: the listing put back",
       {"-o", "out.yy", "-l", "p.lst", "p"},
       {.commit_fails = {"out.yy"}, .before = kOld},
       "",
       "macro_30: out.yy: Operation not permitted\n",
       kOld},
      {"a new listing put back is no listing",
       {"-o", "out.yy", "-l", "p.lst", "p"},
       {.commit_fails = {"out.yy"}, .before = {{"out.yy", "old text"}}},
       "",
       "macro_30: out.yy: Operation not permitted\n",
       {{"out.yy", "old text"}}},
      {"the listing's rename refused: nothing on standard output",
       {"-o", "-", "-l", "p.lst", "p"},
       {.commit_fails = {"p.lst"}, .before = kOld},
       "",
       "macro_30: p.lst: Operation not permitted\n",
       kOld},
      {"a listing that cannot be put back is named",
       {"-o", "out.yy", "-l", "p.lst", "p"},
       {.commit_fails = {"out.yy"}, .undo_fails = true, .before = kOld},
       "",
       "macro_30: out.yy: Operation not permitted\n"
       "macro_30: p.lst: left in place after that failure (it cannot be put back)\n",
       {{"p.lst", "<new>"}, {"out.yy", "old text"}}},
      {"written in place after the renames: the text's refused rename comes first",
       {"-o", "out.yy", "-l", "p.lst", "p"},
       {.commit_fails = {"out.yy"}, .in_place = {"p.lst"}, .before = kOld},
       "",
       "macro_30: out.yy: Operation not permitted\n",
       kOld},
      {"standard output under another name for the listing",
       {"-o", "-", "-l", "/dev/stdout", "p"},
       {.before = kOld},
       "",
       "macro_30: standard output: is named for both the output and the listing\n",
       kOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run(c.args, kProg, {}, Listing::kBound, c.faults);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    auto listing = c.files.find("p.lst");
    if (listing != c.files.end() && listing->second == "<new>") {
      ASSERT_EQ(o.files.count("p.lst"), 1u);
      EXPECT_TRUE(o.files["p.lst"].starts_with("macro_30 listing")) << o.files["p.lst"];
      o.files.erase("p.lst");
      std::map<std::string, std::string> rest = c.files;
      rest.erase("p.lst");
      EXPECT_EQ(o.files, rest);
    } else {
      EXPECT_EQ(o.files, c.files);
    }
  }
}

// Calls that multiply and write nothing: the runaway stop ends the pass
// and, with its line, the listing, which its own bound cut short before.
TEST(CommandLineRun, TheListingStopsAtItsBoundAndWithThePass) {
  std::string source = "macro M0\nmend M0\n";
  for (int k = 1; k <= 9; ++k) {
    source += "macro M" + std::to_string(k) + "\n";
    for (int i = 0; i < 10; ++i) source += "M" + std::to_string(k - 1) + "\n";
    source += "mend M" + std::to_string(k) + "\n";
  }
  source += ".code\nM9\n";
  const std::string stop =
      "p.asm:112:1: error: expansion of 'M9' too large: more than 65536 lines replayed from "
      "macro bodies [19]\n";
  const std::string note =
      "p.asm:4:1: note: the bound was passed on this line of 'M1', 9 calls deep\n";
  Outcome run_out = run({"-fno-caret", "-o", "out.yy", "-l", "p.lst", "p"}, source,
                        {.max_nodes_taken = std::uint64_t{1} << 16}, 20000);
  EXPECT_EQ(run_out.status, 2);
  EXPECT_EQ(run_out.err,
            stop + note +
                "macro_30: p.lst: listing stopped at its bound of 20000 bytes; the rest is left "
                "out\n");
  ASSERT_EQ(run_out.files.count("p.lst"), 1u);
  EXPECT_EQ(run_out.files.count("out.yy"), 0u);
  const std::string& listing = run_out.files["p.lst"];
  EXPECT_LE(listing.size(), 20000u + 400u);
  EXPECT_TRUE(listing.ends_with(
      "  ***     the listing stops here: the rest would take it past its bound of 20000 bytes\n"
      "  ***     " +
      stop + "  ***     " + note +
      "\n112 source lines, 1 output line, no diagnostics, no warnings; stopped by a fatal error; "
      "the listing cut short at its bound\n"))
      << listing.substr(listing.size() > 600 ? listing.size() - 600 : 0);
}

// The listing's bound is exact: a listing of S bytes is written whole under
// a bound of S, and cut short under a bound of S - 1.
TEST(CommandLineRun, TheListingsBoundIsExact) {
  std::vector<std::string_view> args = {"-o", "out.yy", "-l", "p.lst", "p"};
  Outcome whole = run(args, kProg);
  const std::string& listing = whole.files["p.lst"];
  ASSERT_GT(listing.size(), 100u);
  Outcome at = run(args, kProg, {}, listing.size());
  EXPECT_EQ(at.err, "");
  EXPECT_EQ(at.files["p.lst"], listing);
  Outcome below = run(args, kProg, {}, listing.size() - 1);
  EXPECT_EQ(below.err, "macro_30: p.lst: listing stopped at its bound of " +
                           std::to_string(listing.size() - 1) + " bytes; the rest is left out\n");
  EXPECT_NE(below.files["p.lst"].find("the listing stops here"), std::string::npos);
  EXPECT_EQ(below.status, 0);
}

// What the command line prints on standard error counts against the bound,
// with --max-errors=0 as well: the runaway stop comes instead of more lines.
TEST(CommandLineRun, StandardErrorCountsAgainstTheBound) {
  std::string source = ".code\n";
  for (int i = 0; i < 2000; ++i) source += "A:\n";
  Outcome all = run({"-fno-caret", "--max-errors=0", "p"}, source, {.max_output_bytes = 20000});
  EXPECT_EQ(all.status, 2);
  EXPECT_LE(all.err.size(), 20000u);
  EXPECT_TRUE(all.err.ends_with(":1: error: output too large: it would pass 20000 bytes [19]\n"))
      << all.err;
  Outcome shown = run({"-fno-caret", "p"}, source, {.max_output_bytes = 20000});
  EXPECT_EQ(shown.status, 1);
  EXPECT_TRUE(shown.err.ends_with("p.asm: note: 1949 more errors not shown (--max-errors=50)\n"))
      << shown.err;
}

// Warnings never fail a run, nor make standard error grow without bound:
// they count against no bound but their own (the first 1000 shown, then a
// count), and a line of the file gives one long-line warning however many
// pieces the read cuts it into. The status is the dialogue's.
TEST(CommandLineRun, WarningsHaveABoundOfTheirOwn) {
  auto long_lines = [](int lines, std::size_t length) {
    std::string source = ".code\n";
    for (int i = 0; i < lines; ++i) source += "; " + std::string(length, 'c') + "\n";
    return source;
  };
  struct Case {
    const char* what;
    std::string source;
    long warnings;     // long-line warnings shown
    std::string last;  // the last line of standard error
  };
  const Case cases[] = {
      {"more warnings than the bound of the text", long_lines(300, 100), 300,
       "p.asm:301:80: warning: line longer than 78 characters: the 79-character read cuts it "
       "here, and the rest is read as a line of its own [-Wlong-line]\n"},
      {"one line of many pieces", long_lines(1, 10000), 1,
       "p.asm:2:80: warning: line longer than 78 characters: the 79-character read cuts it "
       "here, and the rest is read as a line of its own [-Wlong-line]\n"},
      {"more than a thousand", long_lines(1003, 80), 1000,
       "p.asm: note: 3 more warnings not shown (at most 1000 are)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run({"-fno-caret", "-o", "out.yy", "p"}, c.source, {.max_output_bytes = 20000});
    EXPECT_EQ(o.status, 0);
    long shown = 0;
    for (std::size_t at = o.err.find("[-Wlong-line]"); at != std::string::npos;
         at = o.err.find("[-Wlong-line]", at + 1)) {
      ++shown;
    }
    EXPECT_EQ(shown, c.warnings);
    EXPECT_TRUE(o.err.ends_with(c.last))
        << o.err.substr(o.err.size() > 300 ? o.err.size() - 300 : 0);
    EXPECT_EQ(o.files.count("out.yy"), 1u);
  }
}

// A read error comes while the next line is read, over the room of the line
// before (read a byte at a time, each line is copied into the reader's own
// room, which a longer line moves): the stop shows no line, and nothing of
// the one before.
TEST(CommandLineRun, AReadErrorAfterALineReadInPieces) {
  for (std::string_view args : {"-o out.yy", "-l out.lst -o out.yy"}) {
    SCOPED_TRACE(args);
    std::vector<std::string_view> argv;
    for (std::size_t at = 0; at < args.size();) {
      std::size_t end = std::min(args.find(' ', at), args.size());
      argv.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    argv.push_back("p");
    Outcome failed =
        run(argv, ".code\nLOAD abcdefghijklmnop\nLOAD abcdefghijklmnopqrstuvwxyz0123456789", {},
            Listing::kBound, {.read_fails = true, .read_size = 1});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.err, "macro_30: p.asm: cannot be opened or read\n");
    EXPECT_EQ(failed.files.count("out.yy"), 0u);
  }
}

}  // namespace
}  // namespace m30
