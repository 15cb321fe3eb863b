#include "occurrences.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// The token at place `index` of pass line n, with the range it covers.
bool token_of_line(Analysis& a, long n, std::size_t index, Range* range) {
  std::vector<LineToken> tokens;
  line_tokens(a, n, &tokens);
  if (index >= tokens.size()) return false;
  *range = token_range(a, n, tokens[index]);
  return true;
}

// Where the token's thing is defined: a macro's name on its header, a
// formal parameter in its header, a label where it was placed (one an
// expansion placed: the call in the source that placed it).
bool defined_at(Analysis& a, const LineToken& token, Range* range) {
  switch (token.kind) {
    case TokenKind::macro_name:
      return token_of_line(a, token.macro->line_no, 1, range);
    case TokenKind::parameter:
      return token_of_line(a, token.macro->line_no, 1 + static_cast<std::size_t>(token.parameter),
                           range);
    case TokenKind::label:
      // A label an expansion placed: the call on the source line. The
      // label table holds the line of the file; its first piece is the
      // pass's line that placed it.
      return token.label != nullptr &&
             token_of_line(a, a.map().first_pass_line(token.label->line_no()), 0, range);
    default:
      return false;
  }
}

}  // namespace

json definition(Analysis& a, const Position& p) {
  Cursor c = cursor_at(a, p);
  Range range;
  if (c.token == nullptr || !defined_at(a, *c.token, &range)) return nullptr;
  return location(a.uri(), range);
}

json references(Analysis& a, const Position& p, bool include_declaration) {
  json found = json::array();
  Cursor c = cursor_at(a, p);
  if (c.token == nullptr) return found;
  const LineToken asked = *c.token;
  // A label an expansion placed is declared by the call that placed it.
  Range placed_by;
  if (include_declaration && asked.kind == TokenKind::label && asked.label != nullptr &&
      placing_macro(a.tables(), *asked.label) != nullptr && defined_at(a, asked, &placed_by)) {
    found.push_back(location(a.uri(), placed_by));
  }
  for (const Occurrence& o : occurrences(a, asked)) {
    if (o.declaration && !include_declaration) continue;
    found.push_back(location(a.uri(), o.range));
  }
  return found;
}

}  // namespace m30::lsp
