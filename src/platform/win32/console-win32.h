// The console on Windows: standard output for the screen, standard input for
// the keyboard. A handle that is a console is driven through the console API
// (the screen buffer, UTF-16 text, key events); a redirected one through the
// C runtime's streams in text mode, as in any Windows console program, so
// each "\n" printed goes out as "\r\n".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console.h"

namespace m30 {

class Win32Console : public Console {
 public:
  // Looks at the standard handles once: a console or not.
  Win32Console();

  // Blanks the screen buffer and puts the cursor home, only on a console.
  void clear_screen() override;
  // On a console the UTF-8 text is shown as the characters it encodes.
  void print(std::string_view text) override;
  // On a console: the line as edited and entered, in UTF-8, with its "\r\n"
  // (cut to limit bytes; the console keeps what was not read); a line that
  // starts with Ctrl-Z is the end of input, as in the C runtime. Elsewhere:
  // bytes from standard input in text mode.
  bool read_line(std::string* line, std::size_t limit) override;
  // On a console: waits for one key press (a modifier key alone does not
  // count) with line input and echo off, restoring the console mode on every
  // way out, Ctrl-C, Ctrl-Break and closing the window included.
  // Elsewhere: takes one byte of input, or returns at once at end of input.
  void wait_key() override;

 private:
  void* input_;   // HANDLE of standard input
  void* output_;  // HANDLE of standard output
  bool input_is_console_;
  bool output_is_console_;
};

}  // namespace m30
