#include "server_loop.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "message_reader.h"
#include "protocol.h"

namespace m30::lsp {
namespace {

// The client's side as bytes: reads hand out one chunk each, in order, then
// the end of the input; writes are kept, or fail once `fail_writes` is set.
class MemoryChannel final : public Channel {
 public:
  explicit MemoryChannel(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  long read(char* buffer, std::size_t size) override {
    if (next_ >= chunks_.size()) return 0;
    std::string& chunk = chunks_[next_];
    std::size_t n = std::min(size, chunk.size());
    chunk.copy(buffer, n);
    chunk.erase(0, n);
    if (chunk.empty()) ++next_;
    return static_cast<long>(n);
  }
  bool write(std::string_view bytes) override {
    if (fail_writes) return false;
    if (++attempts == out_of_memory_at) throw std::bad_alloc();
    written.append(bytes);
    ++writes;
    return true;
  }

  std::string written;
  int writes = 0;
  bool fail_writes = false;
  int attempts = 0;
  int out_of_memory_at = 0;  // the write that runs out of memory, from 1

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

std::string framed(const std::string& body) {
  return frame_message(body);
}

// The messages written, in order, each as compact JSON.
std::vector<std::string> messages(const std::string& written) {
  MessageReader reader;
  reader.feed(written);
  std::vector<std::string> all;
  for (auto n = reader.next(); n.kind == MessageReader::Kind::message; n = reader.next()) {
    all.push_back(json::parse(n.body).dump());
  }
  return all;
}

const std::string kInitialize =
    framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
const std::string kOpen =
    framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
           R"({"uri":"file:///a.asm","version":4,"text":".code\n"}}})");
const std::string kShutdown = framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
const std::string kExit = framed(R"({"jsonrpc":"2.0","method":"exit"})");

TEST(ServerLoop, ExitStatusTellsWhetherTheClientShutTheServerDown) {
  struct Case {
    std::string name;
    std::vector<std::string> chunks;
    int status;
  };
  const std::vector<Case> cases = {
      {"shutdown then exit", {kInitialize, kShutdown + kExit}, 0},
      {"exit alone", {kInitialize + kExit}, 1},
      {"the input ends", {kInitialize, kShutdown}, 1},
      {"nothing at all", {}, 1},
  };
  for (const Case& c : cases) {
    MemoryChannel channel(c.chunks);
    EXPECT_EQ(serve(channel), c.status) << c.name;
  }
}

TEST(ServerLoop, PublishesBeforeItWaitsAndAnswersBrokenFramesAsParseErrors) {
  MemoryChannel channel({kInitialize + kOpen, "Content-Length: x\r\n\r\n", kShutdown + kExit});
  EXPECT_EQ(serve(channel), 0);
  std::vector<std::string> got = messages(channel.written);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(json::parse(got[0])["id"], 1);
  EXPECT_EQ(got[1], R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)"
                    R"({"diagnostics":[],"uri":"file:///a.asm","version":4}})");
  EXPECT_EQ(got[2], R"({"error":{"code":-32700,"message":"Content-Length is not a number"},)"
                    R"("id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(got[3], R"({"id":2,"jsonrpc":"2.0","result":null})");
  EXPECT_EQ(channel.writes, 4);  // each message in one write, header and body together
}

std::string unknown_request(int id) {
  return framed(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"x/y"})");
}

std::string method_not_found(int id) {
  return R"({"error":{"code":-32601,"message":"unknown method 'x/y'"},"id":)" + std::to_string(id) +
         R"(,"jsonrpc":"2.0"})";
}

TEST(ServerLoop, AnswersEveryRequestAfterMessagesItCannotTake) {
  std::string too_long = framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
                                R"({"textDocument":{"uri":"file:///a.asm","version":1,"text":")" +
                                std::string(3000, ';') + R"("}}})");
  // Its body, a request, is dropped with it.
  std::string negative =
      "Content-Length: -5\r\n\r\n"
      R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})";
  std::string requests;
  std::vector<std::string> answers = {R"({"error":{"code":-32700,"message":"message longer )"
                                      R"(than 1000 bytes"},"id":null,"jsonrpc":"2.0"})",
                                      R"({"error":{"code":-32700,"message":"Content-Length is )"
                                      R"(not a number"},"id":null,"jsonrpc":"2.0"})"};
  for (int id = 10; id < 30; ++id) {
    requests += unknown_request(id);
    answers.push_back(method_not_found(id));
  }
  answers.push_back(R"({"id":2,"jsonrpc":"2.0","result":null})");
  // In one piece, and in pieces that cut the long body and the headers.
  std::string stream = too_long + negative + requests + kShutdown + kExit;
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < stream.size(); at += 333) pieces.push_back(stream.substr(at, 333));
  for (const auto& chunks : {std::vector<std::string>{kInitialize, stream}, pieces}) {
    std::vector<std::string> all = chunks;
    if (all.size() > 2) all.insert(all.begin(), kInitialize);
    MemoryChannel channel(all);
    EXPECT_EQ(serve(channel, 1000), 0);
    std::vector<std::string> got = messages(channel.written);
    ASSERT_FALSE(got.empty());
    got.erase(got.begin());  // initialize's result
    EXPECT_EQ(got, answers) << all.size() << " pieces";
  }
}

TEST(ServerLoop, OutOfMemoryDropsOneStepAndTheServerGoesOn) {
  // The answer to request 5 runs out of memory as it is written.
  MemoryChannel channel({kInitialize, unknown_request(5), unknown_request(6), kShutdown + kExit});
  channel.out_of_memory_at = 2;
  EXPECT_EQ(serve(channel), 0);
  EXPECT_EQ(messages(channel.written),
            (std::vector<std::string>{
                json::parse(messages(channel.written).front()).dump(),
                R"({"error":{"code":-32603,"message":"out of memory: the server dropped what it )"
                R"(was doing"},"id":null,"jsonrpc":"2.0"})",
                method_not_found(6), R"({"id":2,"jsonrpc":"2.0","result":null})"}));
}

TEST(ServerLoop, StopsWhenTheClientNoLongerReads) {
  MemoryChannel channel({kInitialize, kShutdown, kExit});
  channel.fail_writes = true;
  EXPECT_EQ(serve(channel), 1);
}

}  // namespace
}  // namespace m30::lsp
