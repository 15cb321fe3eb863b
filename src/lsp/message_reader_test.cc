#include "message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m30::lsp {
namespace {

// What a stream gives, one entry per message or error: "msg BODY" or
// "error WHY".
std::vector<std::string> read_all(const std::string& stream, std::size_t piece,
                                  std::size_t max_length) {
  MessageReader reader(max_length);
  std::vector<std::string> got;
  auto drain = [&] {
    for (MessageReader::Next n = reader.next(); n.kind != MessageReader::Kind::none;
         n = reader.next()) {
      got.push_back(n.kind == MessageReader::Kind::message ? "msg " + std::string(n.body)
                                                           : "error " + n.error);
    }
  };
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    reader.feed(std::string_view(stream).substr(at, piece));
    drain();
  }
  drain();
  return got;
}

struct Case {
  std::string name;
  std::string stream;
  std::vector<std::string> messages;
  std::size_t max_length = 64;
};

TEST(MessageReader, SplitsTheStreamInEveryPieceSize) {
  const std::string a = frame_message(R"({"a":1})");
  const std::string b = frame_message("[2]");
  const std::string nine = frame_message("[9]");
  const std::vector<Case> cases = {
      {"two messages", a + b, {R"(msg {"a":1})", "msg [2]"}},
      {"other fields, any letter case",
       "content-length: 3\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[1]",
       {"msg [1]"}},
      {"blanks around the length", "Content-Length:   3 \r\n\r\n[1]" + b, {"msg [1]", "msg [2]"}},
      {"an empty body", "Content-Length: 0\r\n\r\n" + b, {"msg ", "msg [2]"}},
      {"a body of the largest length taken",
       "Content-Length: 64\r\n\r\n" + std::string(64, 'x') + b,
       {"msg " + std::string(64, 'x'), "msg [2]"}},
      {"no length",
       "Content-Type: x\r\n\r\n" + b,
       {"error header block without Content-Length", "msg [2]"}},
      {"a length that is no number",
       "Content-Length: 3x\r\n\r\n" + b,
       {"error Content-Length is not a number", "msg [2]"}},
      {"a field without a colon",
       "Content-Length 3\r\n\r\n" + b,
       {"error header field without ':'", "msg [2]"}},
      {"two lengths",
       "Content-Length: 3\r\nContent-Length: 4\r\n\r\n" + b,
       {"error two different Content-Lengths", "msg [2]"}},
      {"a body too long is dropped",
       "Content-Length: 65\r\n\r\n" + std::string(65, 'x') + b,
       {"error message longer than 64 bytes", "msg [2]"}},
      // Dropped by the length it declares, however far past the bound.
      {"a body far too long is dropped to its last byte",
       "Content-Length: 300\r\n\r\n" + std::string(300 - nine.size(), 'x') + nine + b,
       {"error message longer than 64 bytes", "msg [2]"}},
      {"a length past every number",
       "Content-Length: 99999999999999999999999999\r\n\r\n[1]" + b,
       {"error Content-Length is not a number", "msg [2]"}},
      // After a header block that cannot be read, its body and whatever
      // else comes are dropped up to the next Content-Length field.
      {"a negative length, then its body",
       "Content-Length: -5\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1}" + b,
       {"error Content-Length is not a number", "msg [2]"}},
      {"bytes that are no header at all",
       "{\"id\":1}\r\n\r\nnoise: x\r\n\r\n" + a + b,
       {"error header block without Content-Length", R"(msg {"a":1})", "msg [2]"}},
      {"the next header in another letter case",
       "Content-Length: x\r\n\r\n[1]CONTENT-LENGTH: 3\r\n\r\n[3]",
       {"error Content-Length is not a number", "msg [3]"}},
      {"a header that never ends",
       std::string(5000, 'h') + "\r\n\r\n" + b,
       {"error header block longer than 4096 bytes", "msg [2]"}},
      {"a message cut short waits", a + "Content-Length: 10\r\n\r\n[1", {R"(msg {"a":1})"}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.stream.size()}) {
      EXPECT_EQ(read_all(c.stream, piece, c.max_length), c.messages)
          << c.name << ", fed " << piece << " bytes at a time";
    }
  }
}

TEST(MessageReader, FramesWhatItReads) {
  EXPECT_EQ(frame_message("{}"), "Content-Length: 2\r\n\r\n{}");
  EXPECT_EQ(frame_message("\xc3\xa9"),
            "Content-Length: 2\r\n\r\n\xc3\xa9");  // bytes, not characters
}

}  // namespace
}  // namespace m30::lsp
