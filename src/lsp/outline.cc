#include "requests.h"

namespace m30::lsp {

namespace {

// SymbolKind.
constexpr int kFunctionSymbol = 12;
constexpr int kConstantSymbol = 14;

// The pass lines of each definition, its header to its "mend" (the last line
// read, for one left open at the end).
template <class Each>
void for_each_definition(Analysis& a, Each each) {
  for (const MNT& macro : macros(a.tables())) {
    long last = a.mend_line(macro);
    each(macro, macro.line_no, last != 0 ? last : a.map().pass_lines());
  }
}

std::string signature(const Tables& t, const MNT& macro) {
  std::string text;
  for (TextId p : parameters(t, macro)) {
    if (!text.empty()) text.push_back(' ');
    text.append(t.text(p));
  }
  return text;
}

}  // namespace

json document_symbols(Analysis& a) {
  json symbols = json::array();
  const SourceMap& map = a.map();
  std::vector<LineToken> tokens;
  for_each_definition(a, [&](const MNT& macro, long first, long last) {
    std::string_view name = macro_name(a.tables(), macro);
    if (name.empty()) return;
    line_tokens(a, first, &tokens);
    Range whole{map.line_range(first).start, map.line_range(last).end};
    Range selection = tokens.size() > 1 ? token_range(a, first, tokens[1]) : whole;
    symbols.push_back({{"name", name},
                       {"detail", signature(a.tables(), macro)},
                       {"kind", kFunctionSymbol},
                       {"range", to_json(whole)},
                       {"selectionRange", to_json(selection)}});
  });
  for (long n = 1; n <= map.pass_lines(); ++n) {
    if (a.facts(n).role != LineRole::label) continue;
    line_tokens(a, n, &tokens);
    if (tokens.empty() || tokens[0].text.empty()) continue;
    Range range = token_range(a, n, tokens[0]);
    symbols.push_back({{"name", tokens[0].text},
                       {"kind", kConstantSymbol},
                       {"range", to_json(map.line_range(n))},
                       {"selectionRange", to_json(range)}});
  }
  return symbols;
}

json folding_ranges(Analysis& a) {
  json ranges = json::array();
  const SourceMap& map = a.map();
  for_each_definition(a, [&](const MNT&, long first, long last) {
    const PassLine* from = map.line(first);
    const PassLine* to = map.line(last);
    if (from == nullptr || to == nullptr || to->document_line <= from->document_line) return;
    ranges.push_back(
        {{"startLine", from->document_line}, {"endLine", to->document_line}, {"kind", "region"}});
  });
  return ranges;
}

}  // namespace m30::lsp
