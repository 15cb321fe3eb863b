#include <algorithm>
#include <optional>
#include <string>

#include "diagnostic_text.h"
#include "explanations.h"
#include "mnemonics.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// Lines of a definition shown in a hover; a longer body ends in a count.
constexpr std::size_t kBodyLinesShown = 40;
// Lines of an expansion shown in a hover; the rest are counted.
constexpr std::uint32_t kExpansionLinesShown = 64;
// The language of the code blocks, as the editors' support files name it.
constexpr std::string_view kFence = "```macro30\n";
constexpr std::string_view kFenceEnd = "```\n";

std::string code(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '`').append(text).append(1, '`');
  return quoted;
}

// The document line of pass line n, from 1, as the editor shows it.
long shown_line(const Analysis& a, long n) {
  const PassLine* p = a.map().line(n);
  return p != nullptr ? static_cast<long>(p->document_line) + 1 : n;
}

// The definition as written in the document: the header, the body and the
// "mend" line (up to the last line read, for one left open).
std::string definition_text(Analysis& a, const MNT& macro) {
  const SourceMap& map = a.map();
  long mend = a.mend_line(macro);
  const PassLine* first = map.line(macro.line_no);
  const PassLine* last = map.line(mend != 0 ? mend : map.pass_lines());
  std::string text(kFence);
  if (first != nullptr && last != nullptr) {
    std::size_t from = first->document_line;
    std::size_t to = last->document_line;
    std::size_t shown_to = std::min(to, from + kBodyLinesShown);
    for (std::size_t i = from; i <= shown_to; ++i) {
      text.append(map.document().line(i)).push_back('\n');
    }
    if (shown_to < to) text += "; ... " + std::to_string(to - shown_to) + " more lines\n";
  }
  text += kFenceEnd;
  return text;
}

// The lines the call expanded to, as aa.yy holds them.
std::string expansion_lines(const Analysis& a, const Expansion& e) {
  std::string text(kFence);
  std::uint32_t shown_to = std::min(e.end_line, e.first_line + kExpansionLinesShown);
  std::uint32_t i = e.first_line;
  for (; i < shown_to && i < a.lines_kept(); ++i) text.append(a.output_line(i)).push_back('\n');
  if (i < e.end_line) text += "; ... " + std::to_string(e.end_line - i) + " more lines\n";
  if (!e.ended) text += "; ... the analysis stopped inside this expansion\n";
  text += kFenceEnd;
  return text;
}

// What the call on the cursor's line expanded to: the call in the source,
// or the first call a body line made.
std::string expansion_hover(const Analysis& a, const Cursor& c, LineFacts facts) {
  const Expansion* e = nullptr;
  std::string said;
  if (facts.role == LineRole::call) {
    e = a.expansion(facts.expansion);
    said = "This call expands to";
  } else if (facts.role == LineRole::body) {
    e = a.expansion_of_node(facts.node);
    if (e == nullptr) return {};
    std::string where = "in the expansion of line " + std::to_string(shown_line(a, e->source_line));
    said = e->calls == 1
               ? "This line called it once, " + where
               : "This line called it " + std::to_string(e->calls) + " times, first " + where;
    said += "; that call expands to";
  }
  if (e == nullptr || c.token->index != 0) return {};
  if (e->end_line == e->first_line && e->ended) return "\n" + said + " nothing.\n";
  return "\n" + said + ":\n\n" + expansion_lines(a, *e);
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
  bool copied = facts.role == LineRole::instruction || facts.role == LineRole::other;
  if (copied && c.token->index == 0 && static_cast<long>(macro.line_no) > c.line) {
    // Only a definition read before the line makes it a call.
    text +=
        "\nThis line comes before the definition: it is copied as an instruction, not "
        "expanded.\n";
  }
  text += expansion_hover(a, c, facts);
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
            " called at line " + std::to_string(entry->line_no());
  } else {
    text += ", placed at line " + std::to_string(entry->line_no());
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

// What --explain says of each error and warning whose range holds the
// position, and for a warning the option that turns it off.
std::string explanations(const Analysis& a, const Position& p) {
  std::string text;
  std::vector<int> shown;
  std::vector<std::string> warnings;
  for (const json& d : a.diagnostics()) {
    if (!d.contains("code")) continue;
    const json& start = d["range"]["start"];
    const json& end = d["range"]["end"];
    if (start["line"].get<std::size_t>() != p.line ||
        start["character"].get<std::size_t>() > p.character ||
        end["character"].get<std::size_t>() < p.character) {
      continue;
    }
    std::string part;
    if (d["code"].is_string()) {
      // A warning's code is its option, "-Wname": what --explain says of
      // it, and the option that turns it off.
      std::string option = d["code"].get<std::string>();
      std::optional<WarningKind> kind = warning_named(std::string_view(option).substr(2));
      if (!kind || std::find(warnings.begin(), warnings.end(), option) != warnings.end()) continue;
      warnings.push_back(option);
      part = std::string(warning_explanation(*kind)) + "\n" + code("-Wno-" + option.substr(2)) +
             " turns it off.\n";
    } else {
      int n = d["code"].get<int>();
      if (std::find(shown.begin(), shown.end(), n) != shown.end()) continue;
      shown.push_back(n);
      part = explain_text(n);
    }
    if (!text.empty()) text += "\n---\n\n";
    text += part;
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
  std::string explained = explanations(a, p);
  if (!explained.empty()) text += (text.empty() ? "" : "\n\n---\n\n") + explained;
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", to_json(token_range(a, c.line, *c.token))}};
}

}  // namespace m30::lsp
