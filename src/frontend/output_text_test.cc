#include "output_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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
  EXPECT_EQ(text.block_count(), 3u);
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
      OutputText text(nullptr, Threading::single, end);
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

// A stream that keeps what it is given and the thread of each write, and
// fails from its fail_at-th write on (0: never).
class RecordingStream : public ReplacementFile {
 public:
  explicit RecordingStream(int fail_at = 0) : fail_at_(fail_at) {}
  bool write(std::string_view bytes) override {
    threads.push_back(std::this_thread::get_id());
    if (fail_at_ != 0 && static_cast<int>(threads.size()) >= fail_at_) return false;
    text += bytes;
    return true;
  }
  bool commit() override { return true; }
  std::string error_text() const override { return "No space left on device"; }

  std::string text;
  std::vector<std::thread::id> threads;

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

// The stream gets the whole text in order, however the writes run; with
// threads the full blocks are written on another thread, which a text within
// one block never starts.
TEST(OutputTextStream, WritesTheWholeTextInOrderOnEitherThreading) {
  const std::thread::id caller = std::this_thread::get_id();
  struct Case {
    Threading threading;
    int blocks;
    bool other_thread;
  };
  for (Case c : {Case{Threading::single, 9, false}, Case{Threading::pipelined, 9, true},
                 Case{Threading::pipelined, 0, false}}) {
    SCOPED_TRACE(c.blocks);
    RecordingStream stream;
    OutputText text(&stream, c.threading);
    std::string expected = fill(text, c.blocks);
    EXPECT_TRUE(text.flush_stream());
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(stream.text == expected);
    ASSERT_EQ(stream.threads.size(), static_cast<std::size_t>(c.blocks + 1));
    EXPECT_EQ(stream.threads.back(), caller);  // the last part, at the flush
    for (std::size_t i = 0; i + 1 < stream.threads.size(); ++i) {
      EXPECT_EQ(stream.threads[i] != caller, c.other_thread) << i;
    }
  }
}

// A failed write in the middle shows at the flush, and nothing is written
// after it.
TEST(OutputTextStream, AWriteFailedOnTheWayFailsTheFlush) {
  for (Threading threading : {Threading::single, Threading::pipelined}) {
    RecordingStream stream(3);
    OutputText text(&stream, threading);
    fill(text, 6);
    EXPECT_FALSE(text.flush_stream());
    EXPECT_EQ(stream.threads.size(), 3u);
    EXPECT_EQ(stream.text.size(), 2 * OutputText::kBlockSize);
  }
}

// A text dropped without a flush (a fatal stop, a diagnostic) ends its writer
// on the way out.
TEST(OutputTextStream, DroppedWithoutAFlush) {
  RecordingStream stream;
  {
    OutputText text(&stream, Threading::pipelined);
    fill(text, 5);
  }
  EXPECT_LE(stream.text.size(), 5 * OutputText::kBlockSize);
  EXPECT_EQ(stream.text.size() % OutputText::kBlockSize, 0u);
}

}  // namespace
}  // namespace m30
