// textDocument/codeAction: the quick fixes of the diagnostics on the lines
// asked about, each a CodeAction of kind "quickfix" with its edit.
#include "requests.h"

namespace m30::lsp {

namespace {

// Whether the ranges share a line: a client asks at the cursor, which need
// not stand on the diagnostic's words.
bool share_a_line(const Range& a, const Range& b) {
  return a.start.line <= b.end.line && b.start.line <= a.end.line;
}

bool same(const Range& a, const Range& b) {
  return a.start.line == b.start.line && a.start.character == b.start.character &&
         a.end.line == b.end.line && a.end.character == b.end.character;
}

}  // namespace

json text_edits(const std::vector<TextEdit>& edits) {
  json out = json::array();
  for (const TextEdit& e : edits) out.push_back({{"range", to_json(e.range)}, {"newText", e.text}});
  return out;
}

json code_actions(Analysis& a, const Range& asked) {
  json actions = json::array();
  for (const QuickFix& fix : a.fixes()) {
    if (!share_a_line(fix.at, asked)) continue;
    json diagnostics = json::array();
    for (const json& d : a.diagnostics()) {
      if (d["message"] != fix.message) continue;
      const json& r = d["range"];
      Range range{{r["start"]["line"], r["start"]["character"]},
                  {r["end"]["line"], r["end"]["character"]}};
      if (same(range, fix.at)) diagnostics.push_back(d);
    }
    actions.push_back({{"title", fix.title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", std::move(diagnostics)},
                       {"edit", {{"changes", {{a.uri(), text_edits(fix.edits)}}}}}});
  }
  return actions;
}

}  // namespace m30::lsp
