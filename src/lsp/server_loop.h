// The server on a byte stream: the client's bytes read as they come, each
// whole message handed to the server, and whatever it sends framed and
// written at once. Before it waits for more input, the server publishes what
// changed, so that a burst of changes costs one analysis.
#pragma once

#include <cstddef>

#include "channel.h"
#include "message_reader.h"

namespace m30::lsp {

// Serves until "exit", the end of the input or a write that fails; returns
// the exit status of LanguageServer::exit_status. A message longer than
// max_message is dropped and answered as a ParseError. Out of memory while
// a message is served, or while the changes are published, drops that step
// alone: the client is told, and the next message is served.
int serve(Channel& channel, std::size_t max_message = MessageReader::kMaxContentLength);

}  // namespace m30::lsp
