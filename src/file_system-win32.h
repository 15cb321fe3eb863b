// The files on Windows, reached through CreateFileW, ReadFile, WriteFile and
// ReplaceFileW / MoveFileExW. Names are UTF-8, turned into UTF-16 for the
// calls; "/" and "\" both separate folders.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "file_system.h"

namespace m30 {

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;

  std::unique_ptr<ByteSource> open_source(const std::string& name) override;
  bool create_empty(const std::string& name) override;
  bool write_text_atomically(const std::string& name,
                             std::span<const std::string_view> blocks) override;

  // Standard input as a source, its bytes as they come (no text mode); the
  // end of a pipe is the end of the source.
  std::unique_ptr<ByteSource> open_standard_input();

  // The Windows error code of the last call above that failed (0 before
  // any): a directory given as the source reads as
  // ERROR_DIRECTORY_NOT_SUPPORTED, another file that is no disk file as
  // ERROR_NOT_SUPPORTED, a name that is no valid UTF-8 as
  // ERROR_NO_UNICODE_TRANSLATION.
  unsigned long last_error() const { return last_error_; }

  // The system's text for last_error() ("Access is denied"); empty when no
  // call has failed.
  std::string error_text() const;

 private:
  unsigned long last_error_ = 0;
};

}  // namespace m30
