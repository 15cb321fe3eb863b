#include "mnemonics.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// CompletionItemKind and InsertTextFormat.
constexpr int kKeywordItem = 14;
constexpr int kFunctionItem = 3;
constexpr int kSnippetItem = 15;
constexpr int kSnippetFormat = 2;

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

}  // namespace

json completion(Analysis& a, bool snippets) {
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
  for (long i = 1; i <= t.mnt_index; ++i) {
    const MNT& macro = macro_at(t, static_cast<std::uint32_t>(i));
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
