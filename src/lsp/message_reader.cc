#include "message_reader.h"

#include <algorithm>
#include <cstdint>

#include "case_fold.h"

namespace m30::lsp {

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kFieldEnd = "\r\n";
constexpr std::string_view kContentLength = "Content-Length";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal length; false for anything else, a number too large for a
// size included.
bool read_length(std::string_view digits, std::size_t* length) {
  if (digits.empty()) return false;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    auto digit = static_cast<std::size_t>(c - '0');
    if (n > (SIZE_MAX - digit) / 10) return false;
    n = n * 10 + digit;
  }
  *length = n;
  return true;
}

// Where "Content-Length" starts in text, in any letter case; npos for none.
std::size_t find_length_field(std::string_view text) {
  for (std::size_t at = text.find_first_of("cC"); at != std::string_view::npos;
       at = text.find_first_of("cC", at + 1)) {
    if (equals_ignore_case(text.substr(at, kContentLength.size()), kContentLength)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void MessageReader::feed(std::string_view bytes) {
  if (skipping_ > 0) {
    std::size_t dropped = std::min(skipping_, bytes.size());
    skipping_ -= dropped;
    bytes.remove_prefix(dropped);
  }
  // What was handed out goes before the buffer grows, so it holds one
  // message and the start of the next, not the whole stream.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

MessageReader::Next MessageReader::header_error(std::string why, std::size_t drop) {
  start_ += drop;
  resyncing_ = true;
  return {.kind = Kind::error, .body = {}, .error = std::move(why)};
}

bool MessageReader::resync() {
  std::string_view rest = std::string_view(buffer_).substr(start_);
  std::size_t at = find_length_field(rest);
  if (at == std::string_view::npos) {
    // Kept: the bytes that could begin the field name.
    std::size_t kept = std::min(rest.size(), kContentLength.size() - 1);
    start_ += rest.size() - kept;
    return false;
  }
  start_ += at;
  resyncing_ = false;
  return true;
}

MessageReader::Next MessageReader::next() {
  if (skipping_ > 0) {
    std::size_t dropped = std::min(skipping_, pending());
    skipping_ -= dropped;
    start_ += dropped;
    if (skipping_ > 0) return {};
  }
  if (resyncing_ && !resync()) return {};
  std::string_view rest = std::string_view(buffer_).substr(start_);
  if (in_body_) {
    if (rest.size() < body_length_) return {};
    in_body_ = false;
    start_ += body_length_;
    return {.kind = Kind::message, .body = rest.substr(0, body_length_), .error = {}};
  }
  std::string_view searched = rest.substr(0, kMaxHeaderBytes + kHeaderEnd.size());
  std::size_t end = searched.find(kHeaderEnd);
  if (end == std::string_view::npos) {
    if (rest.size() <= kMaxHeaderBytes) return {};
    // Dropped: what was searched, but for the bytes that could begin the
    // end of a header block.
    return header_error("header block longer than " + std::to_string(kMaxHeaderBytes) + " bytes",
                        searched.size() - (kHeaderEnd.size() - 1));
  }
  std::string_view fields = rest.substr(0, end);
  std::size_t block = end + kHeaderEnd.size();
  bool have_length = false;
  std::size_t length = 0;
  while (true) {
    std::size_t field_end = fields.find(kFieldEnd);
    std::string_view field = fields.substr(0, field_end);
    std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) {
      return header_error("header field without ':'", block);
    }
    if (equals_ignore_case(trim(field.substr(0, colon)), kContentLength)) {
      std::size_t n = 0;
      if (!read_length(trim(field.substr(colon + 1)), &n)) {
        return header_error("Content-Length is not a number", block);
      }
      if (have_length && n != length) return header_error("two different Content-Lengths", block);
      have_length = true;
      length = n;
    }
    if (field_end == std::string_view::npos) break;
    fields.remove_prefix(field_end + kFieldEnd.size());
  }
  if (!have_length) return header_error("header block without Content-Length", block);
  if (length > max_content_length_) {
    // The body cannot be kept; it is dropped as it arrives, and the next
    // message follows it.
    start_ += block;
    skipping_ = length;
    return {.kind = Kind::error,
            .body = {},
            .error = "message longer than " + std::to_string(max_content_length_) + " bytes"};
  }
  start_ += block;
  in_body_ = true;
  body_length_ = length;
  return next();
}

std::string frame_message(std::string_view body) {
  std::string framed(kContentLength);
  framed.append(": ").append(std::to_string(body.size())).append(kHeaderEnd);
  framed.append(body);
  return framed;
}

}  // namespace m30::lsp
