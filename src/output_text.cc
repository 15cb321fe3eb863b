#include "output_text.h"

#include "fatal.h"

namespace m30 {

OutputText::OutputText(std::uint64_t limit) : limit_(limit) {}

void OutputText::append_slow(std::string_view piece) {
  if (size_ + piece.size() > limit_) throw FatalStop{FatalKind::expansion_too_large};
  while (!piece.empty()) {
    if (room_ == 0) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      cursor_ = blocks_.back().get();
      room_ = kBlockSize;
    }
    std::size_t n = piece.size() < room_ ? piece.size() : room_;
    std::memcpy(cursor_, piece.data(), n);
    cursor_ += n;
    room_ -= n;
    size_ += n;
    piece.remove_prefix(n);
  }
}

std::string_view OutputText::block(std::size_t i) const {
  std::size_t length = (i + 1 == blocks_.size()) ? kBlockSize - room_ : kBlockSize;
  return std::string_view(blocks_[i].get(), length);
}

std::string OutputText::str() const {
  std::string all;
  all.reserve(static_cast<std::size_t>(size_));
  for (std::size_t i = 0; i < blocks_.size(); ++i) all.append(block(i));
  return all;
}

}  // namespace m30
