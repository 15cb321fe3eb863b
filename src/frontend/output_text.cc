#include "output_text.h"

#include <algorithm>
#include <system_error>

namespace m30 {

// The first block is there from the start, so the fast path always has a
// block to write to (an empty piece included).
OutputText::OutputText(ReplacementFile* stream, Threading threading, LineEnd end)
    : line_end_(end), stream_(stream), threading_(threading) {
  add_block();
  cursor_ = blocks_.back().get();
  end_ = cursor_ + kBlockSize;
  append(kTextStart);
}

void OutputText::add_block() {
  std::unique_ptr<char[], BlockRelease> block(allocate_block(kBlockSize, false));
  blocks_.push_back(std::move(block));
}

// Once the text is discarded no block has room, so every append comes here
// and goes no further: the appends' fast path takes no test for it.
void OutputText::discard() {
  writer_.reset();
  blocks_.resize(1);
  cursor_ = blocks_.back().get();
  end_ = cursor_;
  full_blocks_size_ = 0;
  discarded_ = true;
}

void OutputText::append_slow(std::string_view piece) {
  if (discarded_) return;
  while (!piece.empty()) {
    std::size_t used = static_cast<std::size_t>(cursor_ - blocks_.back().get());
    if (used == kBlockSize) {
      full_blocks_size_ += kBlockSize;
      if (stream_ != nullptr) {
        write_full_block();
      } else {
        add_block();
      }
      cursor_ = blocks_.back().get();
      used = 0;
    }
    std::size_t n = std::min(piece.size(), kBlockSize - used);
    std::memcpy(cursor_, piece.data(), n);
    cursor_ += n;
    piece.remove_prefix(n);
  }
  end_ = blocks_.back().get() + kBlockSize;
}

// The block goes out and is used again, or goes to the writer thread in
// exchange for another. A platform without a thread to give keeps the writes
// here.
void OutputText::write_full_block() {
  if (threading_ == Threading::pipelined && writer_ == nullptr && !stream_failed_) {
    try {
      writer_ = std::make_unique<BlockWriter>(*stream_, kBlockSize, kBlocksInFlight);
    } catch (const std::system_error&) {
      threading_ = Threading::single;
    }
  }
  if (writer_ != nullptr) {
    blocks_.back() = writer_->exchange(std::move(blocks_.back()));
  } else if (!stream_failed_ && !stream_->write(block(0))) {
    stream_failed_ = true;
  }
}

std::string_view OutputText::block(std::size_t i) const {
  std::size_t length = (i + 1 == blocks_.size())
                           ? static_cast<std::size_t>(cursor_ - blocks_.back().get())
                           : kBlockSize;
  return std::string_view(blocks_[i].get(), length);
}

bool OutputText::flush_stream() {
  if (stream_ == nullptr) return false;
  if (writer_ != nullptr) {
    if (!writer_->finish()) stream_failed_ = true;
    writer_.reset();
  }
  if (!stream_failed_ && !stream_->write(block(blocks_.size() - 1))) stream_failed_ = true;
  full_blocks_size_ += block(blocks_.size() - 1).size();
  cursor_ = blocks_.back().get();
  return !stream_failed_;
}

std::vector<std::string_view> OutputText::blocks() const {
  std::vector<std::string_view> all;
  for (std::size_t i = 0; i < blocks_.size(); ++i) all.push_back(block(i));
  return all;
}

std::string OutputText::str() const {
  std::string all;
  all.reserve(static_cast<std::size_t>(size()));
  for (std::size_t i = 0; i < blocks_.size(); ++i) all.append(block(i));
  return all;
}

}  // namespace m30
