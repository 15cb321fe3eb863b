// The CRLF conversion of the output text on its way to aa.yy: each "\n"
// becomes "\r\n", every other byte is copied as it is.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace m30 {

// Converts text into out, which must have room for 2 * text.size() bytes
// (what a text of line feeds alone becomes), and returns the converted length.
std::size_t to_crlf(std::string_view text, char* out);

// The same, one byte at a time on any machine (the reference for to_crlf).
std::size_t to_crlf_bytewise(std::string_view text, char* out);

// Turns text into CRLF lines on its way to a file. The converted bytes gather
// in a staging buffer that goes out in large writes through write_all, a
// callable bool(const char* data, std::size_t size) that writes all of data
// or returns false. The buffer is allocated on construction, so a writer made
// before its file is opened cannot fail for lack of memory after that.
template <class WriteAll>
class CrlfWriter {
 public:
  static constexpr std::size_t kStagingSize = std::size_t{1} << 20;

  // The staging buffer is not cleared first: its pages are touched only as
  // converted bytes reach them, so a small text costs a page or two.
  explicit CrlfWriter(WriteAll write_all)
      : write_all_(std::move(write_all)),
        staging_(std::make_unique_for_overwrite<char[]>(kStagingSize)) {}

  // Converts text into the staging buffer, writing it out as it fills; false
  // when a write failed.
  bool put(std::string_view text) {
    // Each input chunk grows at most twofold, so a chunk of half the staging
    // size always fits once the buffer has been emptied.
    constexpr std::size_t kChunk = kStagingSize / 2;
    while (!text.empty()) {
      std::size_t take = text.size() < kChunk ? text.size() : kChunk;
      if (used_ + 2 * take > kStagingSize && !flush()) return false;
      used_ += to_crlf(text.substr(0, take), staging_.get() + used_);
      text.remove_prefix(take);
    }
    return true;
  }

  // Writes out what is staged; false when the write failed.
  bool flush() {
    bool ok = used_ == 0 || write_all_(staging_.get(), used_);
    used_ = 0;
    return ok;
  }

 private:
  WriteAll write_all_;
  std::unique_ptr<char[]> staging_;
  std::size_t used_ = 0;
};

}  // namespace m30
