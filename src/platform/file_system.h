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

// A file written under a temporary name beside its final one: commit()
// renames it over the final name, so that name holds either its old file or
// the whole new text and never a part of it. Without a commit the temporary
// file is removed when the object goes. A final name that exists and is no
// plain file (a device such as /dev/null, a FIFO) is written in place.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  // Appends the bytes; with crlf (see create_replacement) each "\n" goes out
  // as "\r\n". False on a write error (the file is then of no use).
  virtual bool write(std::string_view bytes) = 0;

  // Puts the file in place. False on failure, with the temporary file removed.
  virtual bool commit() = 0;

  // The system's reason for the last failure, in its words.
  virtual std::string error_text() const = 0;
};

// What a name stands for, as far as the source is concerned.
enum class PathKind {
  missing,    // nothing of that name (or it cannot be looked at)
  directory,  // a folder
  other,      // a file of some kind: plain, a pipe, a device
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file for reading; null when it is missing, unreadable or no plain
  // file, with the reason in error_text(). With pipes, a pipe or a socket is
  // taken too (what a shell hands over as /dev/fd/N).
  virtual std::unique_ptr<ByteSource> open_source(const std::string& name, bool pipes) = 0;

  // What name stands for.
  virtual PathKind kind_of(const std::string& name) = 0;

  // Standard input as a source.
  virtual std::unique_ptr<ByteSource> open_standard_input() = 0;

  // Creates the file, or empties it when it exists; false when that fails.
  // False too, with nothing emptied, when name is the very file source reads
  // (the same file reached through a symbolic or a hard link, whichever name
  // the link has). A link to any other file is followed, and that file
  // emptied. source must come from this file system's open_source.
  virtual bool create_empty(const std::string& name, const ByteSource& source) = 0;

  // True when name is the very file source reads, under any name or link;
  // false when it is another file or none.
  virtual bool is_source(const std::string& name, const ByteSource& source) = 0;

  // Starts a replacement for name (crlf: a CRLF text file); null on failure,
  // with the reason in error_text().
  virtual std::unique_ptr<ReplacementFile> create_replacement(const std::string& name,
                                                              bool crlf) = 0;

  // The system's reason for the last failure of a call above, in its words
  // ("No such file or directory"); empty when none is known.
  virtual std::string error_text() const = 0;
};

}  // namespace m30
