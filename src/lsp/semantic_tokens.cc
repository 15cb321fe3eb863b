#include "requests.h"

namespace m30::lsp {

namespace {

// The legend's order: a token's type and modifier bits are indexes into it.
enum TokenType { kKeyword, kMacro, kParameter, kVariable, kComment, kNumber };
constexpr unsigned kDeclaration = 1u << 0;
constexpr unsigned kDefaultLibrary = 1u << 1;

bool type_of(const LineToken& token, int* type, unsigned* modifiers) {
  *modifiers = token.declaration ? kDeclaration : 0;
  switch (token.kind) {
    case TokenKind::comment:
      *type = kComment;
      return true;
    case TokenKind::directive:
      *type = kKeyword;
      return true;
    case TokenKind::mnemonic:
      *type = kKeyword;
      *modifiers |= kDefaultLibrary;
      return true;
    case TokenKind::macro_name:
      *type = kMacro;
      return true;
    case TokenKind::parameter:
      *type = kParameter;
      return true;
    case TokenKind::label:
      *type = kVariable;
      return true;
    case TokenKind::number:
      *type = kNumber;
      return true;
    case TokenKind::other:
      break;
  }
  return false;
}

}  // namespace

json semantic_tokens_legend() {
  return {{"tokenTypes", {"keyword", "macro", "parameter", "variable", "comment", "number"}},
          {"tokenModifiers", {"declaration", "defaultLibrary"}}};
}

json semantic_tokens(Analysis& a) {
  std::vector<std::size_t> data;
  std::vector<LineToken> tokens;
  std::size_t line = 0;
  std::size_t character = 0;
  for (long n = 1; n <= a.map().pass_lines(); ++n) {
    line_tokens(a, n, &tokens);
    for (const LineToken& token : tokens) {
      int type = 0;
      unsigned modifiers = 0;
      if (!type_of(token, &type, &modifiers)) continue;
      Range r = token_range(a, n, token);
      if (r.end.character <= r.start.character) continue;
      // Each token is given relative to the one before it.
      std::size_t delta_line = r.start.line - line;
      std::size_t delta_start = delta_line == 0 ? r.start.character - character : r.start.character;
      data.insert(data.end(), {delta_line, delta_start, r.end.character - r.start.character,
                               static_cast<std::size_t>(type), modifiers});
      line = r.start.line;
      character = r.start.character;
    }
  }
  return {{"data", data}};
}

}  // namespace m30::lsp
