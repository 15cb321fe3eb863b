// A source held in memory: the playground's, the language server's, and the
// tests'.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "byte_source.h"

namespace m30 {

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
