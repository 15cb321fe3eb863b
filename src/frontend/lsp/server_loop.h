// The server on a byte stream: the client's bytes read as they come, each
// whole message handed to the server, and whatever it sends framed and
// written at once. Before it waits for more input, the server publishes what
// changed, so that a burst of changes costs one analysis.
#pragma once

#include "channel.h"

namespace m30::lsp {

// Serves until "exit", the end of the input or a write that fails; returns
// the exit status of LanguageServer::exit_status.
int serve(Channel& channel);

}  // namespace m30::lsp
