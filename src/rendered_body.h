// A macro body rendered once into the text of its expansion, with the places
// of the call's arguments left open: the instruction lines in their output
// shape (line_shapes.h) as literal pieces, each followed by the argument
// that goes there, if any. Filling it in for a call is a few copies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace m30 {

// literal bytes of the template's text, then argument number `argument`
// (1, 2, ...) of the call, or nothing when it is 0.
struct TemplatePiece {
  std::uint32_t literal = 0;
  std::uint8_t argument = 0;
};

// What a template's text has readable past its end.
inline constexpr std::size_t kLiteralSlack = 16;

// A template filled in for one call: its text, its pieces, the call's
// arguments (the views of the call frame) and the size of the result. Views
// stay valid for the call that hands it over only. The text may be read up
// to kLiteralSlack bytes past its end.
struct RenderedBody {
  std::string_view text;
  std::span<const TemplatePiece> pieces;
  std::span<const std::string_view> arguments;
  std::size_t size = 0;  // bytes of the filled-in text
};

// Writes the filled-in text at out, which has room for body.size bytes;
// returns its end. put_literal(to, from, n) and put(to, from, n) copy n bytes
// of the template's text and of an argument.
template <class PutLiteral, class Put>
char* write_rendered_body(char* out, const RenderedBody& body, PutLiteral put_literal, Put put) {
  const char* literal = body.text.data();
  for (const TemplatePiece& piece : body.pieces) {
    put_literal(out, literal, piece.literal);
    out += piece.literal;
    literal += piece.literal;
    if (piece.argument != 0) {
      std::string_view argument = body.arguments[piece.argument - 1u];
      put(out, argument.data(), argument.size());
      out += argument.size();
    }
  }
  return out;
}

// The filled-in text as a string (outputs that take it line by line).
inline std::string rendered_body_text(const RenderedBody& body) {
  std::string text(body.size, '\0');
  auto put = [](char* to, const char* from, std::size_t n) { std::copy_n(from, n, to); };
  write_rendered_body(text.data(), body, put, put);
  return text;
}

}  // namespace m30
