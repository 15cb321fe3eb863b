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

// A file written under a temporary name beside its final one: commit() renames
// it over the final name, so that name holds either its old file or the whole
// new text and never a part of it. Without a commit the temporary file is
// removed when the object goes. A final name that is a symbolic link is
// followed: the file it leads to is replaced and the link stays, as cp and
// compilers do. The temporary file is readable by no one but its owner until
// it has the final file's owner and permissions, which it takes before any
// byte is written: a file replaced keeps its permissions (the set-user-ID,
// set-group-ID and sticky bits given back after the last write, which clears
// the first two), and its owner where the user may set it.
//
// What cannot be replaced so is written in place, but only at the commit:
// until then the text is held in a temporary file of the system's own (as a
// HeldFile), so a run that does not commit sends nothing there. That is a
// name that is no plain file (a terminal, a FIFO; the null device alone is
// written at once), a name for the program's own standard output or error
// (written through it, after what went there before), and a plain file the
// user may write but not replace: in a folder that takes no new file, or
// another user's file in a folder with the sticky bit.
//
// The bytes go to the file as they are given: line ends are the caller's.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  // Appends the bytes. False on a write error (the file is then of no use).
  virtual bool write(std::string_view bytes) = 0;

  // Ends the writing: every byte out and the temporary file closed (or the
  // held text complete), so that all that can fail before the file is put
  // in place has failed here. False on failure, with the temporary file
  // removed. Called again, it does nothing.
  virtual bool finish() = 0;

  // Puts the file in place, finishing it first. False on failure, with the
  // temporary file removed.
  virtual bool commit() = 0;

  // True when commit() writes the final file itself (a device, a FIFO, a
  // file written in place), so that what it writes cannot be taken back.
  virtual bool writes_in_place() const = 0;

  // After a commit, while the object lives: puts back what the final name
  // held before it, its old file or no file. False when that cannot be done:
  // a file written in place, or an old file the system kept no second name
  // of.
  virtual bool undo() = 0;

  // The system's reason for the last failure, in its words.
  virtual std::string error_text() const = 0;
};

// Bytes held back until the verdict, in a temporary file of the system's own
// that no name reaches and that goes with the object (or with the program,
// however it ends). Written as a ReplacementFile; finish() (or commit()) ends
// the writing, and from then on read() gives the bytes back from the first.
// Nothing is put anywhere, so there is nothing to undo.
class HeldFile : public ReplacementFile, public ByteSource {
 public:
  bool commit() override { return finish(); }
  bool writes_in_place() const override { return false; }
  bool undo() override { return true; }
  // Why a write, the finish or a read failed: one answer for both.
  std::string error_text() const override = 0;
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

  // Starts a replacement for name; null on failure, with the reason in
  // error_text().
  virtual std::unique_ptr<ReplacementFile> create_replacement(const std::string& name) = 0;

  // A file to hold bytes in; null when the system has no room for one, with
  // the reason in error_text(), which names the folder tried.
  virtual std::unique_ptr<HeldFile> create_held() = 0;

  // True when name reaches the program's own standard output: the same file,
  // pipe or terminal (the null device aside, which takes anything).
  virtual bool is_standard_output(const std::string& name) = 0;

  // True when replacing a and replacing b would replace one file, so that
  // one of the two texts would be lost: one plain file under any names or
  // links, or one new name in one folder. Two names for a device or a FIFO,
  // which nothing replaces, are not.
  virtual bool same_output_file(const std::string& a, const std::string& b) = 0;

  // The system's reason for the last failure of a call above, in its words
  // ("No such file or directory"); empty when none is known.
  virtual std::string error_text() const = 0;
};

}  // namespace m30
