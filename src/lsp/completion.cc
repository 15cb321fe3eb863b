#include "case_fold.h"
#include "mnemonics.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// CompletionItemKind and InsertTextFormat.
constexpr int kKeywordItem = 14;
constexpr int kFunctionItem = 3;
constexpr int kSnippetItem = 15;
constexpr int kSnippetFormat = 2;
constexpr int kVariableItem = 6;
constexpr int kConstantItem = 21;
// Labels offered at most; a source with more gets the first ones.
constexpr std::size_t kLabelsOffered = 1000;

// "NAME ${1:P1}, ${2:P2}": the call with each parameter a placeholder.
std::string call_snippet(const Tables& t, const MNT& macro) {
  std::string text(macro_name(t, macro));
  int n = 0;
  for (TextId p : parameters(t, macro)) {
    text += n == 0 ? " " : ", ";
    text += "${" + std::to_string(++n) + ":" + std::string(t.text(p)) + "}";
  }
  return text;
}

// The macro whose body holds pass line n (its header and "mend" left
// out), or null.
const MNT* enclosing_definition(Analysis& a, long n) {
  Tables& t = a.tables();
  for (long i = macro_count(t); i >= 1; --i) {
    const MNT& macro = macro_at(t, static_cast<std::uint32_t>(i));
    if (static_cast<long>(macro.line_no) >= n) continue;
    long mend = a.mend_line(macro);
    if (mend == 0 || n < mend) return &macro;
    return nullptr;
  }
  return nullptr;
}

// An operand: the formal parameters of the definition around it, then the
// labels placed (each name once).
json operand_items(Analysis& a, long n) {
  json items = json::array();
  Tables& t = a.tables();
  if (const MNT* macro = enclosing_definition(a, n)) {
    std::string detail = "parameter of " + std::string(macro_name(t, *macro));
    for (TextId p : parameters(t, *macro)) {
      items.push_back({{"label", t.text(p)}, {"kind", kVariableItem}, {"detail", detail}});
    }
  }
  std::size_t labels = 0;
  for (long i = 1; i <= label_count(t) && labels < kLabelsOffered; ++i) {
    const LABEL_ENTRY& entry = label_at(t, i);
    std::string_view name = entry.label_name();
    if (name.empty() || search_label_table(t, name) != &entry) continue;
    ++labels;
    items.push_back({{"label", name},
                     {"kind", kConstantItem},
                     {"detail", "label, line " + std::to_string(entry.line_no())}});
  }
  return items;
}

}  // namespace

json completion(Analysis& a, bool snippets, const Position* p) {
  if (p != nullptr) {
    Cursor c = cursor_at(a, *p);
    const SourceMap& map = a.map();
    std::string_view line = map.document().line(p->line);
    std::size_t byte = map.place_at(p->line, byte_of(line, p->character, map.encoding())).offset;
    bool in_comment = !c.tokens.empty() && c.tokens.back().kind == TokenKind::comment &&
                      byte > c.tokens.back().begin;
    if (in_comment) return json::array();
    if (c.line != 0 && !c.tokens.empty() && c.tokens[0].end < byte) {
      return operand_items(a, c.line);
    }
  }
  json items = json::array();
  for (const Word& w : mnemonics()) {
    items.push_back({{"label", w.name}, {"kind", kKeywordItem}, {"detail", w.description}});
  }
  for (const Word& w : directives()) {
    items.push_back({{"label", w.name}, {"kind", kKeywordItem}, {"detail", w.description}});
  }
  if (snippets) {
    items.push_back({{"label", "macro ... mend"},
                     {"kind", kSnippetItem},
                     {"detail", "a macro definition"},
                     {"insertText", "macro ${1:NAME} ${2:PARAM}\n$0\nmend $1"},
                     {"insertTextFormat", kSnippetFormat}});
  }
  Tables& t = a.tables();
  for (const MNT& macro : macros(t)) {
    std::string_view name = macro_name(t, macro);
    // A name defined twice calls its first definition.
    if (name.empty() || search_mnt(t, name) != &macro) continue;
    json item = {{"label", name}, {"kind", kFunctionItem}};
    std::string detail = "macro";
    for (TextId p : parameters(t, macro)) detail.append(" ").append(t.text(p));
    item["detail"] = detail;
    if (snippets && macro.no_of_parameters > 0) {
      item["insertText"] = call_snippet(t, macro);
      item["insertTextFormat"] = kSnippetFormat;
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace m30::lsp
