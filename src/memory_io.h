// An in-memory console and source, so the core runs without a terminal or
// files (the tests and the fuzz target).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console.h"
#include "file_system.h"

namespace m30 {

// Records what is printed; typed input comes from a fixed text.
class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(std::string typed = {}) : typed_(std::move(typed)) {}

  void clear_screen() override { printed += "<clear>"; }
  void print(std::string_view text) override {
    if (record) printed.append(text);
  }
  bool read_line(std::string* line, std::size_t limit) override {
    line->clear();
    if (at_ >= typed_.size()) return false;
    std::size_t end = typed_.find('\n', at_);
    end = end == std::string::npos ? typed_.size() : end + 1;
    end = std::min(end, at_ + limit);
    line->assign(typed_, at_, end - at_);
    at_ = end;
    return true;
  }
  void wait_key() override { printed += "<key>"; }

  std::string printed;
  bool record = true;  // false: printed text is dropped (the fuzz target)

 private:
  std::string typed_;
  std::size_t at_ = 0;
};

// Source bytes from memory, handed out in reads of at most chunk bytes; a
// read error can be set to strike once the text is used up.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = 1 << 16,
                        bool error_at_end = false)
      : bytes_(bytes), chunk_(chunk), error_at_end_(error_at_end) {}

  long read(char* buffer, std::size_t size) override {
    if (bytes_.empty()) return error_at_end_ ? -1 : 0;
    std::size_t n = std::min({size, chunk_, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  bool error_at_end_;
};

}  // namespace m30
