// The files the program uses: the source it reads, the intermediate file it
// creates, and aa.yy, which it replaces as a whole or not at all.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace m30 {

// A stream of source bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns the count read, 0 at end of file and -1
  // on a read error (which is never to be taken for end of file).
  virtual long read(char* buffer, std::size_t size) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file for reading; null when it is missing, unreadable or no plain file.
  virtual std::unique_ptr<ByteSource> open_source(const std::string& name) = 0;

  // Creates the file, or empties it when it exists; false when that fails.
  // False too, with nothing emptied, when name is the very file source reads
  // (the same file reached through a symbolic or a hard link, whichever name
  // the link has). A link to any other file is followed, and that file
  // emptied. source must come from this file system's open_source.
  virtual bool create_empty(const std::string& name, const ByteSource& source) = 0;

  // Writes the blocks, one after the other, as a CRLF text file (each "\n"
  // becomes "\r\n") through a temporary file in the same directory that is
  // then renamed over name, so an existing file is either replaced whole or
  // left as it was. False on failure, with no temporary file left behind.
  virtual bool write_text_atomically(const std::string& name,
                                     std::span<const std::string_view> blocks) = 0;
};

}  // namespace m30
