#include "output_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m30 {
namespace {

TEST(OutputText, StartsWithTheBlankAndAppendsAcrossBlocks) {
  OutputText text;
  std::string expected(kTextStart);
  std::string piece(OutputText::kBlockSize / 3 + 7, 'x');
  for (int i = 0; i < 7; ++i) {
    piece[0] = static_cast<char>('a' + i);
    text.append(piece);
    expected += piece;
  }
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(text.blocks().size(), 3u);
  EXPECT_EQ(text.str(), expected);
}

// Both line shapes with either line end, also where a line straddles the
// end of a block: the block is filled to k bytes short of its end, for every
// k from the whole line down to none, so the end falls at every byte of it.
TEST(OutputText, LineShapesAcrossABlockEnd) {
  for (LineEnd end : {LineEnd::lf, LineEnd::crlf}) {
    std::string eol(line_end_text(end));
    std::string lines = "LOAD\t\tX" + eol + "L1:" + eol;
    for (std::size_t k = 0; k <= lines.size(); ++k) {
      SCOPED_TRACE(k);
      OutputText text(nullptr, end);
      std::string filler(OutputText::kBlockSize - kTextStart.size() - k, 'x');
      text.append(filler);
      text.append_instruction("LOAD", "X");
      text.append_label("L1");
      std::string expected = std::string(kTextStart) + filler + lines;
      EXPECT_EQ(text.size(), expected.size());
      EXPECT_TRUE(text.str() == expected);
    }
  }
}

// A stream that keeps what it is given and counts its writes, and fails from
// its fail_at-th write on (0: never).
class RecordingStream : public ReplacementFile {
 public:
  explicit RecordingStream(int fail_at = 0) : fail_at_(fail_at) {}
  bool write(std::string_view bytes) override {
    ++writes;
    if (fail_at_ != 0 && writes >= fail_at_) return false;
    text += bytes;
    return true;
  }
  bool finish() override { return true; }
  bool commit() override { return true; }
  bool writes_in_place() const override { return false; }
  bool undo() override { return true; }
  std::string error_text() const override { return "No space left on device"; }

  std::string text;
  int writes = 0;

 private:
  int fail_at_;
};

// Appends blocks full blocks and a part of one, each block marked by its
// number; returns the whole text.
std::string fill(OutputText& text, int blocks) {
  std::string expected(kTextStart);
  std::string piece(OutputText::kBlockSize / 4 + 5, 'x');
  for (int i = 0; i < 4 * blocks + 1; ++i) {
    piece[0] = static_cast<char>('a' + i % 26);
    text.append(piece);
    expected += piece;
  }
  return expected;
}

// The stream gets the whole text in order, one write per full block and one
// for the rest at the flush, however long the text.
TEST(OutputTextStream, WritesTheWholeTextInOrder) {
  for (int blocks : {9, 0}) {
    SCOPED_TRACE(blocks);
    RecordingStream stream;
    OutputText text(&stream);
    std::string expected = fill(text, blocks);
    EXPECT_TRUE(text.flush_stream());
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(stream.text == expected);
    EXPECT_EQ(stream.writes, blocks + 1);
    EXPECT_EQ(text.blocks().size(), 1u);
  }
}

// A failed write in the middle shows at the flush, and nothing is written
// after it.
TEST(OutputTextStream, AWriteFailedOnTheWayFailsTheFlush) {
  RecordingStream stream(3);
  OutputText text(&stream);
  fill(text, 6);
  EXPECT_FALSE(text.flush_stream());
  EXPECT_EQ(stream.writes, 3);
  EXPECT_EQ(stream.text.size(), 2 * OutputText::kBlockSize);
}

}  // namespace
}  // namespace m30
