// textDocument/inlayHint and textDocument/signatureHelp, from call_hints.h.
#include "call_hints.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// InlayHintKind.
constexpr int kParameterHint = 2;

}  // namespace

json inlay_hints(Analysis& a, const Range& range) {
  json hints = json::array();
  for (const CallHint& h : call_hints(a, range.start.line, range.end.line)) {
    json hint = {{"position", to_json(h.at)}, {"label", h.label}};
    if (h.parameter) {
      hint["kind"] = kParameterHint;
      hint["paddingRight"] = true;
    } else {
      hint["paddingLeft"] = true;
    }
    hints.push_back(std::move(hint));
  }
  return hints;
}

json signature_help(Analysis& a, const Position& p) {
  CallSignature s;
  if (!signature_at(a, p, &s)) return nullptr;
  json parameters = json::array();
  for (const std::string& name : s.parameters) parameters.push_back({{"label", name}});
  json signature = {{"label", s.label},
                    {"documentation", "macro defined at line " + std::to_string(s.defined_at)},
                    {"parameters", std::move(parameters)}};
  json help = {{"signatures", json::array({std::move(signature)})}, {"activeSignature", 0}};
  if (s.active < s.parameters.size()) help["activeParameter"] = s.active;
  return help;
}

}  // namespace m30::lsp
