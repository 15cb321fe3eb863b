#include "requests.h"

namespace m30::lsp {

Cursor cursor_at(Analysis& a, const Position& p) {
  Cursor c;
  const SourceMap& map = a.map();
  PassPlace place =
      map.place_at(p.line, map.document().byte_at(p.line, p.character, map.encoding()));
  c.line = place.line;
  if (c.line == 0) return c;
  line_tokens(a, c.line, &c.tokens);
  c.token = token_at(c.tokens, place.offset);
  return c;
}

Range token_range(const Analysis& a, long n, const LineToken& token) {
  return a.map().text_range(n, token.begin, token.end);
}

}  // namespace m30::lsp
