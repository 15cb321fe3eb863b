// The console the program talks to: the screen it clears and prints on, the
// keyboard it reads the file name and key presses from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m30 {

class Console {
 public:
  virtual ~Console() = default;

  // Clears the screen (a no-op where there is no screen, e.g. output to a pipe).
  virtual void clear_screen() = 0;

  // Prints the text exactly as given: no line end is added.
  virtual void print(std::string_view text) = 0;

  // Reads one typed line into *line, its line end included if there was one,
  // storing no more than limit (at least 1) bytes: once limit bytes are
  // stored without a line end, reading stops and the rest of the line is
  // left unread, so an endless line costs no more than limit bytes. Returns
  // false at end of input when nothing was read.
  virtual bool read_line(std::string* line, std::size_t limit) = 0;

  // Flushes what was printed and waits for one key press; returns at once at
  // end of input.
  virtual void wait_key() = 0;
};

}  // namespace m30
