#include "call_hints.h"

#include "case_fold.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// Labels a call's hint names at most; more are counted.
constexpr std::size_t kLabelsShown = 3;

// Whether pass line n, split into tokens, is a call: its first word names a
// macro (in the source, in a body, or before the macro's definition).
bool is_call(const std::vector<LineToken>& tokens) {
  return !tokens.empty() && tokens[0].kind == TokenKind::macro_name && tokens[0].index == 0;
}

bool is_argument(const LineToken& t) {
  return t.index > 0 && t.kind != TokenKind::comment;
}

// The labels the call on pass line n placed under a name that the line does
// not write (the suffixed ones), from the lines its expansion made.
std::vector<std::string_view> placed_labels(const Analysis& a, long n,
                                            const std::vector<LineToken>& tokens) {
  std::vector<std::string_view> names;
  LineFacts facts = a.facts(n);
  if (facts.role != LineRole::call) return names;
  const Expansion* e = a.expansion(facts.expansion);
  if (e == nullptr) return names;
  for (std::uint32_t i = e->first_line; i < e->end_line && i < a.lines_kept(); ++i) {
    std::string_view line = a.output_line(i);
    if (!line.ends_with(':')) continue;
    line.remove_suffix(1);
    // A reference no argument replaced (a call short of arguments) is no
    // name of the source's.
    if (line.starts_with('#')) continue;
    bool written = false;
    for (const LineToken& t : tokens) written = written || equals_ignore_case(t.text, line);
    if (!written) names.push_back(line);
  }
  return names;
}

}  // namespace

std::vector<CallHint> call_hints(Analysis& a, std::size_t first_line, std::size_t last_line) {
  std::vector<CallHint> hints;
  const SourceMap& map = a.map();
  std::vector<LineToken> tokens;
  for (std::size_t line = first_line; line <= last_line && line < map.document().line_count();
       ++line) {
    long n = map.first_pass_line(static_cast<long>(line) + 1);
    for (; n != 0 && n <= map.pass_lines() && map.line(n)->document_line == line; ++n) {
      line_tokens(a, n, &tokens);
      if (!is_call(tokens)) continue;
      const MNT& macro = *tokens[0].macro;
      std::span<const TextId> formals = parameters(a.tables(), macro);
      std::size_t i = 0;
      for (const LineToken& t : tokens) {
        if (!is_argument(t) || i >= formals.size()) continue;
        hints.push_back(
            {token_range(a, n, t).start, std::string(a.tables().text(formals[i++])) + ":", true});
      }
      std::vector<std::string_view> placed = placed_labels(a, n, tokens);
      if (placed.empty()) continue;
      std::string label = "places ";
      for (std::size_t k = 0; k < placed.size() && k < kLabelsShown; ++k) {
        if (k > 0) label += ", ";
        label.append(placed[k]);
      }
      if (placed.size() > kLabelsShown) {
        label += " and " + std::to_string(placed.size() - kLabelsShown) + " more";
      }
      hints.push_back(
          {map.text_range(n, map.text(n).size(), map.text(n).size()).end, label, false});
    }
  }
  return hints;
}

bool signature_at(Analysis& a, const Position& p, CallSignature* out) {
  Cursor c = cursor_at(a, p);
  if (c.line == 0 || !is_call(c.tokens)) return false;
  const SourceMap& map = a.map();
  std::string_view text = map.document().line(p.line);
  std::size_t byte = map.place_at(p.line, byte_of(text, p.character, map.encoding())).offset;
  if (byte <= c.tokens[0].end) return false;
  const LineToken& last = c.tokens.back();
  if (last.kind == TokenKind::comment && byte > last.begin) return false;
  const Tables& t = a.tables();
  const MNT& macro = *c.tokens[0].macro;
  CallSignature s;
  s.label = std::string(macro_name(t, macro));
  for (TextId formal : parameters(t, macro)) {
    s.parameters.emplace_back(t.text(formal));
    s.label += (s.parameters.size() == 1 ? " " : ", ") + s.parameters.back();
  }
  // The arguments that end before the position; on an argument, that one.
  std::size_t before = 0;
  for (const LineToken& tok : c.tokens) {
    if (!is_argument(tok)) continue;
    if (byte >= tok.begin && byte <= tok.end) break;
    if (tok.end < byte) ++before;
  }
  s.active = before;
  if (const PassLine* header = map.line(macro.line_no)) {
    s.defined_at = static_cast<long>(header->document_line) + 1;
  }
  *out = std::move(s);
  return true;
}

}  // namespace m30::lsp
