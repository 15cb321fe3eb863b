// macro_30: the single pass macro processor. With no argument it is the
// dialogue at the console; with arguments, a command-line tool.

#include <string_view>
#include <vector>

#include "command_line_driver.h"
#include "console-posix.h"
#include "driver.h"
#include "file_system-posix.h"
#include "standard_streams-posix.h"

int main(int argc, char** argv) {
  m30::PosixStreams streams;
  m30::PosixFileSystem files;
  int status;
  if (argc > 1) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    status = m30::run_command_line(args, streams, files);
  } else {
    m30::PosixConsole console;
    status = m30::run_macro_30(console, files);
  }
  // A message lost on a full disk or a closed pipe fails the run.
  if (!streams.finish("macro_30")) status = m30::kStatusFatal;
  return status;
}
