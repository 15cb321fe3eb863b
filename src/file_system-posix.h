// The files on a POSIX system, reached through open(2), read(2), write(2)
// and rename(2).
#pragma once

#include <memory>
#include <string>

#include "file_system.h"

namespace m30 {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;

  std::unique_ptr<ByteSource> open_source(const std::string& name) override;
  bool create_empty(const std::string& name, const ByteSource& source) override;
  bool write_text_atomically(const std::string& name,
                             std::span<const std::string_view> blocks) override;
};

}  // namespace m30
