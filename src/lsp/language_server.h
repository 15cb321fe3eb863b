// macro_30 --lsp: the language server on standard input and output, for an
// editor that starts it (LSP 3.17, Content-Length framed JSON-RPC).
#pragma once

#include "standard_streams.h"

namespace m30::lsp {

// Serves until the client's "exit" notification or the end of standard
// input, and returns the exit status: 0 after "shutdown" then "exit", 1 when
// the input ended, the client stopped reading (SIGPIPE is ignored) or "exit"
// came without "shutdown", 2 in a build without the server (which says so on
// standard error through io).
int run_language_server(StandardStreams& io);

}  // namespace m30::lsp
