#include "case_fold.h"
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

// Whether the token names the same thing as the one asked about.
bool same_thing(const LineToken& token, const LineToken& asked) {
  if (token.kind != asked.kind) return false;
  switch (asked.kind) {
    case TokenKind::macro_name:
      return token.macro == asked.macro;
    case TokenKind::parameter:
      return token.macro == asked.macro && token.parameter == asked.parameter;
    case TokenKind::label:
      return token.label != nullptr ? token.label == asked.label
                                    : equals_ignore_case(token.text, asked.text);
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
  if (asked.kind != TokenKind::macro_name && asked.kind != TokenKind::parameter &&
      asked.kind != TokenKind::label) {
    return found;
  }
  // A parameter is used only in its own definition.
  long first = 1;
  long last = a.map().pass_lines();
  if (asked.kind == TokenKind::parameter) {
    first = asked.macro->line_no;
    long mend = a.mend_line(*asked.macro);
    if (mend != 0) last = mend;
  }
  std::vector<LineToken> tokens;
  for (long n = first; n <= last; ++n) {
    line_tokens(a, n, &tokens);
    for (const LineToken& token : tokens) {
      if (!same_thing(token, asked)) continue;
      if (token.declaration && !include_declaration) continue;
      found.push_back(location(a.uri(), token_range(a, n, token)));
    }
  }
  return found;
}

}  // namespace m30::lsp
