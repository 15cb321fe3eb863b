// macro_30: the single pass macro processor. With no argument it is the
// dialogue at the console; with arguments, a command-line tool, or with
// --lsp a language server for an editor.
//
// NO_COLOR, and TERM unset, empty or "dumb" (as gcc reads it), keep the
// command-line mode's messages without colour, unless --color=always asks
// for it. Windows consoles set no TERM: there only "dumb" counts.

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "command_line/command_line_driver.h"
#include "dialogue/dialogue_driver.h"
#include "language_server.h"
#include "platform.h"

namespace {

bool asks_for_language_server(std::span<const std::string_view> args) {
  m30::ParsedCommandLine parsed = m30::parse_command_line(args);
  return parsed.ok() && parsed.options.action == m30::Options::Action::lsp;
}

}  // namespace

int main(int argc, char** argv) {
  auto streams = m30::make_platform_streams();
  auto files = m30::make_platform_file_system();
  std::vector<std::string> arguments = m30::platform_arguments(argc, argv);
  int status;
  if (!arguments.empty()) {
    std::vector<std::string_view> args(arguments.begin(), arguments.end());
    if (asks_for_language_server(args)) {
      status = m30::lsp::run_language_server(*streams);
    } else {
      const char* no_color = std::getenv("NO_COLOR");
      const char* term = std::getenv("TERM");
      m30::RunEnvironment environment{
          .no_color = no_color != nullptr && *no_color != '\0',
#ifdef _WIN32
          .dumb_terminal = term != nullptr && std::string_view(term) == "dumb"};
#else
          .dumb_terminal = term == nullptr || *term == '\0' || std::string_view(term) == "dumb"};
#endif
      status = m30::run_command_line(args, *streams, *files, {}, environment);
    }
  } else {
    auto console = m30::make_platform_console();
    status = m30::run_macro_30(*console, *files);
  }
  // A message lost on a full disk or a closed pipe fails the run.
  if (!streams->finish("macro_30")) status = m30::kStatusFatal;
  return status;
}
