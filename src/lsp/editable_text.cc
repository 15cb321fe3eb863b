#include "editable_text.h"

#include <algorithm>
#include <cstring>

namespace m30::lsp {

EditableText::EditableText(std::string text) : buffer_(std::move(text)) {
  gap_begin_ = gap_end_ = buffer_.size();
  before_.push_back(0);
  for (std::size_t i = buffer_.find('\n'); i != std::string::npos; i = buffer_.find('\n', i + 1)) {
    before_.push_back(i + 1);
  }
}

std::size_t EditableText::line_start(std::size_t line) const {
  if (line < before_.size()) return before_[line];
  return after_start(after_[after_.size() - 1 - (line - before_.size())]);
}

std::size_t EditableText::offset(std::size_t line, std::size_t character,
                                 PositionEncoding encoding) {
  if (line >= line_count()) return size();
  std::size_t begin = line_start(line);
  std::size_t end = line + 1 < line_count() ? line_start(line + 1) - 1 : size();
  if (end > begin && at(end - 1) == '\r') --end;
  if (encoding == PositionEncoding::utf8) return begin + std::min(character, end - begin);
  // UTF-16 units counted from the line's start, as byte_of counts them.
  std::size_t i = begin;
  for (std::size_t units = 0; i < end && units < character;) {
    auto lead = static_cast<unsigned char>(at(i));
    std::size_t n = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return std::min(i, end);
}

void EditableText::move_gap(std::size_t to) {
  if (to < gap_begin_) {
    std::size_t n = gap_begin_ - to;
    std::memmove(&buffer_[gap_end_ - n], &buffer_[to], n);
    gap_begin_ -= n;
    gap_end_ -= n;
    while (before_.back() > to) {
      after_.push_back(buffer_.size() - (before_.back() + gap_size()));
      before_.pop_back();
    }
  } else if (to > gap_begin_) {
    std::size_t n = to - gap_begin_;
    std::memmove(&buffer_[gap_begin_], &buffer_[gap_end_], n);
    gap_begin_ += n;
    gap_end_ += n;
    while (!after_.empty() && after_start(after_.back()) <= to) {
      before_.push_back(after_start(after_.back()));
      after_.pop_back();
    }
  }
}

void EditableText::reserve_gap(std::size_t bytes) {
  if (gap_size() >= bytes) return;
  std::size_t tail = buffer_.size() - gap_end_;
  std::size_t grown = std::max(buffer_.size() * 2, buffer_.size() + bytes - gap_size());
  grown = std::max<std::size_t>(grown, 64);
  std::string bigger(grown, '\0');
  std::memcpy(bigger.data(), buffer_.data(), gap_begin_);
  std::memcpy(bigger.data() + grown - tail, buffer_.data() + gap_end_, tail);
  // The starts after the gap keep their distance from the end.
  buffer_ = std::move(bigger);
  gap_end_ = grown - tail;
}

void EditableText::replace(std::size_t from, std::size_t to, std::string_view text) {
  if (to < from) std::swap(from, to);
  to = std::min(to, size());
  from = std::min(from, to);
  move_gap(from);
  // The lines that start inside what is removed go with it.
  while (!after_.empty() && after_start(after_.back()) <= to) after_.pop_back();
  gap_end_ += to - from;
  reserve_gap(text.size());
  std::memcpy(&buffer_[gap_begin_], text.data(), text.size());
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    before_.push_back(gap_begin_ + i + 1);
  }
  gap_begin_ += text.size();
}

std::string EditableText::take() {
  move_gap(size());
  buffer_.resize(gap_begin_);
  gap_end_ = gap_begin_;
  before_.assign(1, 0);
  after_.clear();
  std::string text = std::move(buffer_);
  buffer_.clear();
  gap_begin_ = gap_end_ = 0;
  return text;
}

}  // namespace m30::lsp
