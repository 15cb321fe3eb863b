// The build for a system without the language server's JSON library (M30_LSP
// in CMakeLists.txt): --lsp says there is no server and fails like a usage error.
#include "command_line/command_line.h"
#include "language_server.h"

namespace m30::lsp {

int run_language_server(StandardStreams& io) {
  std::string line(kProgramName);
  line += ": --lsp: this build of the program has no language server\n";
  io.print_error(line);
  return 2;
}

}  // namespace m30::lsp
