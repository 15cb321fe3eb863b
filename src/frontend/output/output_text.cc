#include "output/output_text.h"

#include <algorithm>

namespace m30 {

// The first block is there from the start, so the fast path always has a
// block to write to (an empty piece included).
OutputText::OutputText(ReplacementFile* stream, LineEnd end) : line_end_(end), stream_(stream) {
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

// The block goes out and is used again. After a failed write the stream is
// of no use: nothing more goes to it.
void OutputText::write_full_block() {
  if (!stream_failed_ && !stream_->write(block(0))) stream_failed_ = true;
}

std::string_view OutputText::block(std::size_t i) const {
  std::size_t length = (i + 1 == blocks_.size())
                           ? static_cast<std::size_t>(cursor_ - blocks_.back().get())
                           : kBlockSize;
  return std::string_view(blocks_[i].get(), length);
}

bool OutputText::flush_stream() {
  if (stream_ == nullptr) return false;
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
