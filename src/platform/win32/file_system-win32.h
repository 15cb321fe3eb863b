// The files on Windows, reached through CreateFileW, ReadFile, WriteFile and
// ReplaceFileW / MoveFileExW. Names are UTF-8, turned into UTF-16 for the
// calls; "/" and "\" both separate folders.
#pragma once

#include <memory>
#include <string>

#include "file_system.h"

namespace m30 {

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;

  // With pipes, a named pipe is taken too.
  std::unique_ptr<ByteSource> open_source(const std::string& name, bool pipes) override;
  PathKind kind_of(const std::string& name) override;
  // Its bytes as they come (no text mode); the end of a pipe is the end of
  // the source.
  std::unique_ptr<ByteSource> open_standard_input() override;
  bool create_empty(const std::string& name, const ByteSource& source) override;
  bool is_source(const std::string& name, const ByteSource& source) override;
  // An existing file is replaced with ReplaceFileW, so it keeps its
  // attributes and permissions; one reached through a symbolic link is
  // replaced where the link leads. A link that leads nowhere yet is itself
  // replaced: Windows tells no path for it. A device such as CON, or a pipe,
  // is written in place at the commit; NUL at once.
  std::unique_ptr<ReplacementFile> create_replacement(const std::string& name) override;
  // Held in a file of the system's folder for temporary files (GetTempPathW).
  std::unique_ptr<HeldFile> create_held() override;
  bool is_standard_output(const std::string& name) override;
  bool same_output_file(const std::string& a, const std::string& b) override;
  std::string error_text() const override;

  // The Windows error code of the last call above that failed (0 before
  // any): a directory where a file is wanted reads as
  // ERROR_DIRECTORY_NOT_SUPPORTED, a source that is no disk file as
  // ERROR_NOT_SUPPORTED, a name that is no valid UTF-8 as
  // ERROR_NO_UNICODE_TRANSLATION, an intermediate file that is the source
  // as ERROR_FILE_EXISTS.
  unsigned long last_error() const { return last_error_; }

 private:
  unsigned long last_error_ = 0;
  std::string reason_;  // the whole reason, where the code alone does not say it
};

}  // namespace m30
