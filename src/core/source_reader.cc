#include "source_reader.h"

#include <array>
#include <cstring>

#include "fatal.h"

namespace m30 {

namespace {
constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kBlockSize = std::size_t{1} << 18;

// The bytes that end a run of ordinary line text: line feed, carriage
// return, Ctrl-Z and NUL.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> special{};
  for (unsigned char c : {'\n', '\r', static_cast<char>(kCtrlZ), '\0'}) special[c] = true;
  return special;
}();
}  // namespace

SourceReader::SourceReader(ByteSource& source)
    : source_(source),
      block_(static_cast<char*>(::operator new[](kBlockSize, std::align_val_t{kPage}))),
      block_size_(kBlockSize),
      next_(block_.get()),
      last_(block_.get()) {}

bool SourceReader::fill() {
  if (next_ != last_) return true;
  if (at_end_) return false;
  long n = source_.read(block_.get(), block_size_);
  if (n < 0) throw FatalStop{FatalKind::open_error};
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  block_start_ += static_cast<std::uint64_t>(last_ - block_.get());
  next_ = block_.get();
  last_ = next_ + n;
  // Most sources hold no carriage return, NUL or Ctrl-Z at all; in a block
  // without them a line ends only at its line feed or its 79th character.
  std::size_t size = static_cast<std::size_t>(n);
  plain_block_ = std::memchr(next_, '\r', size) == nullptr &&
                 std::memchr(next_, '\0', size) == nullptr &&
                 std::memchr(next_, kCtrlZ, size) == nullptr;
  return true;
}

bool SourceReader::read_line(std::string_view* line) {
  line_start_ = block_start_ + static_cast<std::uint64_t>(next_ - block_.get());
  // Most lines lie whole in the block with nothing to drop: they are handed
  // out in place.
  if (fill()) {
    std::size_t avail = static_cast<std::size_t>(last_ - next_);
    std::size_t span = avail < kLineLimit ? avail : kLineLimit;
    std::size_t run = 0;
    if (plain_block_) {
      const void* lf = std::memchr(next_, '\n', span);
      run =
          lf == nullptr ? span : static_cast<std::size_t>(static_cast<const char*>(lf) - next_) + 1;
    } else {
      while (run < span && !kSpecial[static_cast<unsigned char>(next_[run])]) ++run;
      if (run < span && next_[run] == '\n') ++run;
    }
    if (run == kLineLimit || (run > 0 && next_[run - 1] == '\n')) {
      *line = std::string_view(next_, run);
      next_ += run;
      place(*line);
      return true;
    }
  }
  bool read = read_line_slow(&scratch_);
  *line = scratch_;
  if (read) place(*line);
  return read;
}

// A line that took the whole limit and no line end is followed by the rest
// of its line of the file; any other ends its line (a NUL byte included,
// after which the rest of the line is skipped).
void SourceReader::place(std::string_view line) {
  if (cut_) {
    first_column_ += static_cast<long>(kLineLimit);
  } else {
    ++physical_line_;
    first_column_ = 0;
  }
  cut_ = line.size() == kLineLimit && line.back() != '\n';
}

bool SourceReader::read_line_slow(std::string* line) {
  line->clear();
  bool read_any = false;
  while (line->size() < kLineLimit) {
    if (!fill()) return read_any;
    // Copy the run of ordinary characters in one go: up to the line limit and
    // short of the first byte that needs attention.
    std::size_t room = kLineLimit - line->size();
    std::size_t avail = static_cast<std::size_t>(last_ - next_);
    std::size_t span = avail < room ? avail : room;
    std::size_t run = 0;
    while (run < span && !kSpecial[static_cast<unsigned char>(next_[run])]) ++run;
    line->append(next_, run);
    next_ += run;
    read_any = read_any || run > 0;
    if (run == span) continue;  // limit reached or block used up
    char c = *next_++;
    if (c == '\r') continue;  // dropped: it neither counts nor makes a line
    if (c == kCtrlZ) {
      at_end_ = true;
      next_ = last_;
      return read_any;
    }
    read_any = true;
    if (c == '\n') {
      line->push_back('\n');
      return true;
    }
    // NUL: the line's text ends here; skip the rest of the physical line.
    while (fill()) {
      const void* lf = std::memchr(next_, '\n', static_cast<std::size_t>(last_ - next_));
      const void* cz = std::memchr(next_, kCtrlZ, static_cast<std::size_t>(last_ - next_));
      if (cz != nullptr && (lf == nullptr || cz < lf)) {
        at_end_ = true;
        next_ = last_;
        return true;
      }
      if (lf != nullptr) {
        next_ = static_cast<const char*>(lf) + 1;
        return true;
      }
      next_ = last_;
    }
    return true;
  }
  return true;
}

}  // namespace m30
