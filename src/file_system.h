// The files the program uses: the source it reads, the intermediate file it
// creates, and aa.yy, which it replaces as a whole or not at all.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace m30 {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file for reading; null when it is missing, unreadable or no plain file.
  virtual std::unique_ptr<ByteSource> open_source(const std::string& name) = 0;

  // Creates the file, or empties it when it exists; false when that fails.
  virtual bool create_empty(const std::string& name) = 0;

  // Writes the blocks, one after the other, as a CRLF text file (each "\n"
  // becomes "\r\n") through a temporary file in the same directory that is
  // then renamed over name, so an existing file is either replaced whole or
  // left as it was. False on failure, with no temporary file left behind.
  virtual bool write_text_atomically(const std::string& name,
                                     std::span<const std::string_view> blocks) = 0;
};

}  // namespace m30
