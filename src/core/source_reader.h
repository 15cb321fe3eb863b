// The 79-character read of the source (read_line).
//
// Each read returns at most 79 characters, stopping after the first line
// feed, which stays part of the line; the rest of a longer line comes back
// on the following reads. The source is read as text: carriage returns are
// dropped wherever they stand (and do not count towards the 79), a Ctrl-Z
// byte ends the source as if the file ended there, and a NUL byte ends the
// text of its line, the rest of that physical line being skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace m30 {

class SourceReader {
 public:
  static constexpr std::size_t kLineLimit = 79;

  explicit SourceReader(ByteSource& source);

  // Reads the next line into *line, which stays valid until the next read.
  // Returns false when the source had already ended and nothing was read. A
  // read error is a fatal stop (open_error).
  bool read_line(std::string_view* line);

  // True once a read has met the end of the source (the end-of-file flag).
  bool at_end() const { return at_end_; }

  // Where the line last read lies in the file: its line (1, 2, ...) and
  // where the read started in it (0, or a multiple of kLineLimit for the
  // rest of a longer line).
  long physical_line() const { return physical_line_; }
  long first_column() const { return first_column_; }
  // Whether the read took the whole of its limit and no line feed: the rest
  // of that line of the file, if any, is the next line read.
  bool cut() const { return cut_; }
  // Where the line last read starts in the source's bytes: the offset of the
  // first byte the read took (a carriage return it dropped included).
  std::uint64_t line_start() const { return line_start_; }

 private:
  // Makes at least one unread byte available; false at the end of the source.
  bool fill();

  // The general read: a line across blocks, or one holding a carriage
  // return, NUL or Ctrl-Z, put together in *line.
  bool read_line_slow(std::string* line);

  // Moves the place in the file on past a line just read.
  void place(std::string_view line);

  // The block starts on a page: on some machines read(2) copies into a
  // buffer 16 bytes past a page several times slower (12 MB: 4.6 ms against
  // 0.7 measured on one). On the machine of the last measurement the gain
  // was small: 12 MB read in 0.213 ms against 0.228 (bench/io_floor.cc's
  // way, best of 40), within the noise of a whole run.
  static constexpr std::size_t kPage = 4096;
  struct PageFree {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
  };
  ByteSource& source_;
  std::unique_ptr<char[], PageFree> block_;
  std::size_t block_size_;
  const char* next_;               // first unread byte of the block
  const char* last_;               // one past the last byte of the block
  std::uint64_t block_start_ = 0;  // the offset in the source of the block's first byte
  bool at_end_ = false;
  bool plain_block_ = false;  // the block holds no carriage return, NUL or Ctrl-Z
  std::string scratch_;       // the line put together by read_line_slow

  long physical_line_ = 0;
  long first_column_ = 0;
  bool cut_ = false;  // the line last read took the whole limit and no line end
  std::uint64_t line_start_ = 0;
};

}  // namespace m30
