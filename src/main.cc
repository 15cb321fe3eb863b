// macro_30: the single pass macro processor. With no argument it is the
// dialogue at the console; with arguments, a command-line tool.

#include <string>
#include <string_view>
#include <vector>

#include "command_line_driver.h"
#include "driver.h"
#include "platform.h"

int main(int argc, char** argv) {
  auto streams = m30::make_platform_streams();
  auto files = m30::make_platform_file_system();
  std::vector<std::string> arguments = m30::platform_arguments(argc, argv);
  int status;
  if (!arguments.empty()) {
    std::vector<std::string_view> args(arguments.begin(), arguments.end());
    status = m30::run_command_line(args, *streams, *files);
  } else {
    auto console = m30::make_platform_console();
    status = m30::run_macro_30(*console, *files);
  }
  // A message lost on a full disk or a closed pipe fails the run.
  if (!streams->finish("macro_30")) status = m30::kStatusFatal;
  return status;
}
