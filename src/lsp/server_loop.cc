#include "server_loop.h"

#include <new>
#include <vector>

#include "language_server.h"
#include "message_reader.h"
#include "server.h"

namespace m30::lsp {

namespace {

constexpr std::size_t kReadSize = std::size_t{64} << 10;

// Runs one step of the server; out of memory drops it, and the client is
// told if there is memory enough left for that.
template <class Step>
void guarded(LanguageServer& server, Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    try {
      server.out_of_memory();
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace

int serve(Channel& channel, std::size_t max_message) {
  bool gone = false;  // the client stopped reading
  LanguageServer server([&](const json& message) {
    if (!gone && !channel.write(frame_message(serialize(message)))) gone = true;
  });
  MessageReader reader(max_message);
  std::vector<char> buffer(kReadSize);
  while (!server.exited() && !gone) {
    for (MessageReader::Next next = reader.next(); next.kind != MessageReader::Kind::none;
         next = reader.next()) {
      guarded(server, [&] {
        if (next.kind == MessageReader::Kind::message) {
          server.receive(next.body);
        } else {
          server.framing_error(next.error);
        }
      });
      if (server.exited()) return server.exit_status();
    }
    guarded(server, [&] { server.idle(); });
    long n = channel.read(buffer.data(), buffer.size());
    if (n <= 0) break;
    reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return server.exit_status();
}

int run_language_server(StandardStreams&) {
  std::unique_ptr<Channel> channel = make_standard_channel();
  return serve(*channel);
}

}  // namespace m30::lsp
