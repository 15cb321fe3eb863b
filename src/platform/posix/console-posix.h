// The console on a POSIX system: standard output for the screen, standard
// input for the keyboard.
#pragma once

#include <string>
#include <string_view>

#include "console.h"

namespace m30 {

class PosixConsole : public Console {
 public:
  PosixConsole() = default;

  // Sends the clear sequence only when standard output is a terminal.
  void clear_screen() override;
  void print(std::string_view text) override;
  bool read_line(std::string* line, std::size_t limit) override;
  // On a terminal: waits for one key in raw mode without echo, restoring the
  // terminal settings on every way out, a terminating signal included.
  // Elsewhere: takes one byte of input, or returns at once at end of input.
  void wait_key() override;
};

}  // namespace m30
