#include <algorithm>
#include <string>

#include "diagnostic_text.h"
#include "mnemonics.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// Lines of a definition shown in a hover; a longer body ends in a count.
constexpr long kBodyLinesShown = 40;
// The language of the code blocks, as the editors' support files name it.
constexpr std::string_view kFence = "```macro30\n";

std::string code(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '`').append(text).append(1, '`');
  return quoted;
}

// The line the editor shows for pass line n (from 1).
long shown_line(const Analysis& a, long n) {
  const PassSpan* span = a.map().span(n);
  return span != nullptr ? static_cast<long>(span->document_line) + 1 : n;
}

// The definition as written: the header, the body and the "mend" line.
std::string definition_text(Analysis& a, const MNT& macro) {
  long first = macro.line_no;
  long last = a.mend_line(macro);
  if (last == 0) last = a.map().pass_lines();
  std::string text(kFence);
  long shown_to = std::min(last, first + kBodyLinesShown);
  for (long n = first; n <= shown_to; ++n) text.append(a.map().text(n)).push_back('\n');
  if (shown_to < last) text += "; ... " + std::to_string(last - shown_to) + " more lines\n";
  text += "```\n";
  return text;
}

std::string macro_hover(Analysis& a, const Cursor& c) {
  const Tables& t = a.tables();
  const MNT& macro = *c.token->macro;
  std::string text = "**macro " + std::string(macro_name(t, macro)) + "**";
  std::size_t count = macro.no_of_parameters;
  text += count == 0 ? std::string(", no parameters")
                     : ", " + std::to_string(count) + (count == 1 ? " parameter" : " parameters");
  text += ", defined at line " + std::to_string(shown_line(a, macro.line_no)) + "\n\n";
  text += definition_text(a, macro);
  LineFacts facts = a.facts(c.line);
  if (facts.role == LineRole::call && c.token->index == 0 && facts.expansion != 0) {
    const Expansion& e = a.expansions()[facts.expansion - 1];
    text += "\nThis call expands to";
    text += e.lines == 0 ? std::string(" nothing.\n") : std::string(":\n\n");
    if (e.lines > 0) {
      text.append(kFence).append(a.expansion_text(e)).append("\n");
      if (e.cut) text += "; ... and more\n";
      text += "```\n";
    }
  }
  return text;
}

std::string label_hover(Analysis& a, const Cursor& c) {
  const LABEL_ENTRY* entry = c.token->label;
  std::string text = "**label** " + code(c.token->text);
  if (entry == nullptr) return text + ", not placed";
  if (entry->label_name() != c.token->text) text += ", placed as " + code(entry->label_name());
  const MNT* by = placing_macro(a.tables(), *entry);
  if (by != nullptr) {
    text += ", placed by the expansion of " + code(macro_name(a.tables(), *by)) +
            " called at line " + std::to_string(shown_line(a, entry->line_no()));
  } else {
    text += ", placed at line " + std::to_string(shown_line(a, entry->line_no()));
  }
  return text;
}

std::string parameter_hover(Analysis& a, const Cursor& c) {
  const Tables& t = a.tables();
  const MNT& macro = *c.token->macro;
  TextId name = parameters(t, macro)[static_cast<std::size_t>(c.token->parameter - 1)];
  return "**parameter " + std::to_string(c.token->parameter) + "** of macro " +
         code(macro_name(t, macro)) + ": " + code(t.text(name)) +
         ", replaced by the call's argument " + std::to_string(c.token->parameter);
}

std::string word_hover(const LineToken& token) {
  const Word* w = find_word(token.text);
  if (w == nullptr) return {};
  return "**" + std::string(w->name) + "**: " + std::string(w->description);
}

// What --explain says of each error raised on the document line.
std::string explanations(const Analysis& a, std::size_t line) {
  std::string text;
  std::vector<int> shown;
  for (const json& d : a.diagnostics()) {
    if (d["range"]["start"]["line"].get<std::size_t>() != line || !d.contains("code")) continue;
    int n = d["code"].get<int>();
    if (std::find(shown.begin(), shown.end(), n) != shown.end()) continue;
    shown.push_back(n);
    if (!text.empty()) text += "\n---\n\n";
    text += explain_text(n);
  }
  return text;
}

}  // namespace

json hover(Analysis& a, const Position& p) {
  Cursor c = cursor_at(a, p);
  if (c.token == nullptr) return nullptr;
  std::string text;
  switch (c.token->kind) {
    case TokenKind::macro_name:
      text = macro_hover(a, c);
      break;
    case TokenKind::label:
      text = label_hover(a, c);
      break;
    case TokenKind::parameter:
      text = parameter_hover(a, c);
      break;
    case TokenKind::directive:
    case TokenKind::mnemonic:
      text = word_hover(*c.token);
      break;
    case TokenKind::comment:
    case TokenKind::number:
    case TokenKind::other:
      break;
  }
  std::string explained = explanations(a, p.line);
  if (!explained.empty()) text += (text.empty() ? "" : "\n\n---\n\n") + explained;
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", to_json(token_range(a, c.line, *c.token))}};
}

}  // namespace m30::lsp
