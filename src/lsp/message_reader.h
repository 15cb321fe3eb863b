// The base protocol's framing: messages on a byte stream, each a header
// block ("Content-Length: N\r\n", other fields allowed, then "\r\n") followed
// by N bytes of JSON. The reader is fed whatever bytes arrive and hands out
// whole message bodies; it never blocks, and holds at most one message and
// its header at a time (kMaxContentLength + kMaxHeaderBytes).
//
// A message it cannot take costs that message alone: a body too long is
// dropped by its declared length as it arrives, and after a header block it
// cannot read the stream is searched for the next "Content-Length" field,
// where reading resumes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m30::lsp {

class MessageReader {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 4096;
  // A body larger than this (or than the reader's own maximum) is dropped,
  // exactly its declared length, and reported as an error.
  static constexpr std::size_t kMaxContentLength = std::size_t{64} << 20;

  // What next() found.
  enum class Kind {
    none,     // no whole message yet: feed more bytes
    message,  // body holds one message's bytes
    error,    // a header block that cannot be read, or a body too long;
              // error says why. The reader has dropped it and goes on at
              // the next message.
  };
  struct Next {
    Kind kind = Kind::none;
    std::string_view body;  // valid until the next call of feed or next
    std::string error;
  };

  explicit MessageReader(std::size_t max_content_length = kMaxContentLength)
      : max_content_length_(max_content_length) {}

  void feed(std::string_view bytes);
  Next next();

  // Bytes fed and not handed out yet (a message in part).
  std::size_t pending() const { return buffer_.size() - start_; }

 private:
  Next header_error(std::string why, std::size_t drop);
  // Drops the bytes before the next "Content-Length"; false while none has
  // come yet.
  bool resync();

  std::size_t max_content_length_;
  std::string buffer_;
  std::size_t start_ = 0;        // bytes of buffer_ already handed out
  std::size_t body_length_ = 0;  // of the message whose header was read
  bool in_body_ = false;         // the header was read; waiting for the body
  std::size_t skipping_ = 0;     // bytes of an oversized body still to drop
  bool resyncing_ = false;       // looking for the next header block
};

// A body as a message on the stream: its header block, then the body.
std::string frame_message(std::string_view body);

}  // namespace m30::lsp
