// The files on a POSIX system, reached through open(2), read(2), write(2)
// and rename(2). Temporary files for holding text are made in $TMPDIR, or
// else in /tmp.
#pragma once

#include <memory>
#include <string>

#include "file_system.h"

namespace m30 {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;

  std::unique_ptr<ByteSource> open_source(const std::string& name, bool pipes) override;
  PathKind kind_of(const std::string& name) override;
  std::unique_ptr<ByteSource> open_standard_input() override;
  bool create_empty(const std::string& name, const ByteSource& source) override;
  bool is_source(const std::string& name, const ByteSource& source) override;
  std::unique_ptr<ReplacementFile> create_replacement(const std::string& name) override;
  // Held in a file of $TMPDIR, or else of /tmp.
  std::unique_ptr<HeldFile> create_held() override;
  bool is_standard_output(const std::string& name) override;
  bool same_output_file(const std::string& a, const std::string& b) override;
  std::string error_text() const override { return error_; }

 private:
  // Records the reason for a failure (an errno value) and returns false.
  bool fail(int error_number);

  std::string error_;
};

}  // namespace m30
