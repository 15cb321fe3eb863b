#include "server_loop.h"

#include <vector>

#include "language_server.h"
#include "message_reader.h"
#include "server.h"

namespace m30::lsp {

namespace {

constexpr std::size_t kReadSize = std::size_t{64} << 10;

}  // namespace

int serve(Channel& channel) {
  bool gone = false;  // the client stopped reading
  LanguageServer server([&](const json& message) {
    if (!gone && !channel.write(frame_message(serialize(message)))) gone = true;
  });
  MessageReader reader;
  std::vector<char> buffer(kReadSize);
  while (!server.exited() && !gone) {
    for (MessageReader::Next next = reader.next(); next.kind != MessageReader::Kind::none;
         next = reader.next()) {
      if (next.kind == MessageReader::Kind::message) {
        server.receive(next.body);
      } else {
        server.framing_error(next.error);
      }
      if (server.exited()) return server.exit_status();
    }
    server.idle();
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
