#include "source_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal.h"
#include "memory_source.h"

namespace m30 {
namespace {

// Every line read_line gives for the bytes, read in chunks of the given size.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t chunk) {
  MemorySource source(bytes, chunk);
  SourceReader reader(source);
  std::vector<std::string> lines;
  std::string_view line;
  while (!reader.at_end() && reader.read_line(&line)) lines.emplace_back(line);
  return lines;
}

// What the reader tells of each line besides its text: where it starts in
// the bytes and whether the read cut it ("12+" for a cut line at byte 12).
std::vector<std::string> places_of(const std::string& bytes, std::size_t chunk) {
  MemorySource source(bytes, chunk);
  SourceReader reader(source);
  std::vector<std::string> places;
  std::string_view line;
  while (!reader.at_end() && reader.read_line(&line)) {
    places.push_back(std::to_string(reader.line_start()) + (reader.cut() ? "+" : ""));
  }
  return places;
}

struct ReadCase {
  const char* title;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(SourceReader, LinesAsTheyAreRead) {
  const std::string x79(79, 'x');
  const ReadCase cases[] = {
      {"line feeds stay", "A\nB\n", {"A\n", "B\n"}},
      {"a last line without line end", "A\nB", {"A\n", "B"}},
      {"78 characters and a line feed", std::string(78, 'x') + "\n", {std::string(78, 'x') + "\n"}},
      {"79 characters leave the line feed alone", x79 + "\n", {x79, "\n"}},
      {"longer lines go on in pieces of 79", x79 + x79 + "yz\n", {x79, x79, "yz\n"}},
      {"carriage returns are dropped and not counted", "\r" + x79 + "\r\n", {x79, "\n"}},
      {"a lone carriage return makes no line", "A\n\r", {"A\n"}},
      {"Ctrl-Z ends the source",
       "A\nB\x1a"
       "C\n",
       {"A\n", "B"}},
      {"Ctrl-Z at the start of a line",
       "A\n\x1a"
       "B\n",
       {"A\n"}},
      {"a NUL ends the text of its line", std::string("AB\0CD\nE\n", 8), {"AB", "E\n"}},
      {"Ctrl-Z in the skipped part still ends the source", std::string("A\0B\x1a\nC\n", 8), {"A"}},
      {"an empty source", "", {}},
  };
  for (const ReadCase& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      EXPECT_EQ(lines_of(c.bytes, chunk), c.lines) << c.title << ", chunk " << chunk;
    }
  }
}

struct PlaceCase {
  const char* title;
  std::string bytes;
  std::vector<std::string> places;
};

TEST(SourceReader, TellsWhereEachLineStartsAndWhetherItWasCut) {
  const std::string x79(79, 'x');
  const PlaceCase cases[] = {
      {"lines", "A\nBC\nD", {"0", "2", "5"}},
      {"a cut line and its rest", x79 + "yz\nA\n", {"0+", "79", "82"}},
      {"79 characters exactly: the line feed is the rest", x79 + "\nA\n", {"0+", "79", "80"}},
      {"a line of twice the limit", x79 + x79 + "\n", {"0+", "79+", "158"}},
      // A dropped carriage return still lies in the bytes.
      {"carriage returns", "\rA\r\nB\n", {"0", "4"}},
      {"a carriage return after a cut", x79 + "\r\nA\n", {"0+", "79", "81"}},
      // The rest of a line after a NUL is skipped: the next line starts past it.
      {"a NUL", std::string("AB\0CD\nE\n", 8), {"0", "6"}},
  };
  for (const PlaceCase& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      EXPECT_EQ(places_of(c.bytes, chunk), c.places) << c.title << ", chunk " << chunk;
    }
  }
}

TEST(SourceReader, ReadErrorIsNoEndOfFile) {
  MemorySource source("A\nB", 1 << 16, /*error_at_end=*/true);
  SourceReader reader(source);
  std::string_view line;
  ASSERT_TRUE(reader.read_line(&line));
  try {
    reader.read_line(&line);
    FAIL() << "a read error was taken for the end of the source";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.kind, FatalKind::open_error);
  }
}

}  // namespace
}  // namespace m30
