// The language server's fuzz target: the input bytes are what a client sends
// on standard input. They are fed to the message reader in pieces, each
// message goes to the server, and the server publishes between pieces, as
// the server's loop does; the documents it opens are analysed under small
// expansion bounds, and the reader and the server keep bounds small enough
// for inputs of a few KiB to pass them: a message too long, a document too
// long, documents that hold too much together.
//
// Every answer is the server's own (a response, an error, a notification);
// anything else (a crash, a sanitizer report, a leak, a hang) is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "message_reader.h"
#include "server.h"

namespace {

// Piece sizes, chosen by the first byte, so that header blocks and bodies
// fall across the feeds; 0 means one feed.
constexpr std::size_t kPieces[8] = {0, 1, 2, 3, 7, 16, 64, 4096};

constexpr m30::Limits kFuzzLimits{.max_output_bytes = std::uint64_t{1} << 20,
                                  .max_nodes_taken = std::uint64_t{1} << 14};
constexpr std::size_t kFuzzMessageBytes = 2048;
constexpr m30::lsp::DocumentBounds kFuzzBounds{.document_bytes = 1024,
                                               .all_documents_bytes = std::uint64_t{256} << 10};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t piece = 0;
  if (!bytes.empty()) {
    piece = kPieces[static_cast<unsigned char>(bytes[0]) % 8];
    bytes.remove_prefix(1);
  }
  if (piece == 0) piece = bytes.size() + 1;
  std::size_t sent = 0;
  m30::lsp::LanguageServer server(
      [&](const m30::lsp::json& m) { sent += m30::lsp::serialize(m).size(); }, kFuzzLimits,
      kFuzzBounds);
  m30::lsp::MessageReader reader(kFuzzMessageBytes);
  while (!server.exited()) {
    for (auto next = reader.next(); next.kind != m30::lsp::MessageReader::Kind::none;
         next = reader.next()) {
      if (next.kind == m30::lsp::MessageReader::Kind::message) {
        server.receive(next.body);
      } else {
        server.framing_error(next.error);
      }
      if (server.exited()) break;
    }
    server.idle();
    if (bytes.empty()) break;
    std::size_t n = bytes.size() < piece ? bytes.size() : piece;
    reader.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return 0;
}
