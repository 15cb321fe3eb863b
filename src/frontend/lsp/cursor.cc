#include "requests.h"

namespace m30::lsp {

Cursor cursor_at(Analysis& a, const Position& p) {
  Cursor c;
  const SourceMap& map = a.map();
  std::string_view line = map.document().line(p.line);
  std::size_t byte = byte_of(line, p.character, map.encoding());
  c.line = map.pass_line_at(p.line, byte);
  const PassSpan* span = map.span(c.line);
  if (span == nullptr) return c;
  line_tokens(a, c.line, &c.tokens);
  c.token = token_at(c.tokens, byte - span->offset);
  return c;
}

Range token_range(const Analysis& a, long n, const LineToken& token) {
  return a.map().byte_range(n, token.begin, token.end);
}

}  // namespace m30::lsp
