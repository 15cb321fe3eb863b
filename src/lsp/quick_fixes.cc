#include "quick_fixes.h"

#include "joined.h"
#include "tokenizer.h"

namespace m30::lsp {

namespace {

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text).push_back('\'');
  return q;
}

// The tokens of pass line n as the pass splits them: [begin, end) bytes.
struct Word {
  std::size_t begin, end;
};
std::vector<Word> words_of(const SourceMap& map, long n) {
  std::string_view text = map.text(n);
  std::vector<Word> words;
  Tokenizer tokens(text);
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) {
    auto begin = static_cast<std::size_t>(t.data() - text.data());
    words.push_back({begin, begin + t.size()});
  }
  return words;
}

// Whether the line can be edited by its own bytes: a line the read took
// whole (not the rest of a cut line).
bool whole_line(const SourceMap& map, long n) {
  const PassLine* p = map.line(n);
  return p != nullptr && p->first_column == 0;
}

QuickFix fix(const Range& at, const std::string& message, std::string title,
             std::vector<TextEdit> edits) {
  return {at, message, std::move(title), std::move(edits)};
}

// The document's end, where a line is added: after the last line's end, or
// a line end first when the text does not end in one.
TextEdit append_line(const SourceMap& map, std::string line) {
  const DocumentText& doc = map.document();
  std::size_t last = doc.line_count() == 0 ? 0 : doc.line_count() - 1;
  std::string_view text = doc.line(last);
  Position end{last, character_of(text, text.size(), map.encoding())};
  bool ends_in_line_end = doc.text().empty() || doc.text().back() == '\n';
  return {{end, end}, (ends_in_line_end ? "" : "\n") + line + "\n"};
}

}  // namespace

std::vector<QuickFix> fixes_of(const Diagnostic& d, const SourceMap& map, const Range& at,
                               const std::string& message) {
  long n = d.at.line.line_no;
  if (d.at.replayed() || !whole_line(map, n)) return {};
  std::vector<Word> words = words_of(map, n);
  std::string_view text = map.text(n);
  switch (d.kind) {
    case DiagnosticKind::bad_mend_name: {
      if (words.empty() || d.macro.empty()) return {};
      std::string title = joined({"Close with 'mend ", d.macro, "'"});
      if (words.size() < 2 || text[words[1].begin] == ';') {
        Range end = map.text_range(n, words[0].end, words[0].end);
        return {fix(at, message, title, {{end, joined({" ", d.macro})}})};
      }
      return {fix(at, message, title,
                  {{map.text_range(n, words[1].begin, words[1].end), std::string(d.macro)}})};
    }
    case DiagnosticKind::tokens_after_label: {
      // "next: LOAD n": the label alone, the rest on the next line at the
      // label's indentation.
      if (words.size() < 2) return {};
      std::string rest = joined({"\n", text.substr(0, words[0].begin)});
      return {fix(at, message, "Put the label on a line of its own",
                  {{map.text_range(n, words[0].end, words[1].begin), std::move(rest)}})};
    }
    case DiagnosticKind::tokens_after_mend: {
      if (words.size() < 3) return {};
      return {fix(at, message, "Remove " + quoted(d.extra),
                  {{map.text_range(n, words[1].end, words[2].end), ""}})};
    }
    default:
      return {};
  }
}

std::vector<QuickFix> fixes_of(const Warning& w, const SourceMap& map, const Range& at,
                               const std::string& message) {
  long n = w.at.line.line_no;
  switch (w.kind) {
    case WarningKind::unknown_mnemonic: {
      // The range is the word's on a line of the source, and on a body line
      // told outside any call (its first token); inside calls it is the
      // call's.
      bool on_word = w.at.replayed() ? w.at.depth == 0 : w.at.token.begin < w.at.token.end;
      if (w.suggestion.empty() || !on_word) return {};
      return {
          fix(at, message, "Change to " + quoted(w.suggestion), {{at, std::string(w.suggestion)}})};
    }
    case WarningKind::comment_as_operand: {
      if (w.at.replayed() || !whole_line(map, n)) return {};
      std::vector<Word> words = words_of(map, n);
      std::string_view text = map.text(n);
      std::size_t comment = text.find(';', words.empty() ? 0 : words[0].end);
      if (words.empty() || comment == std::string_view::npos) return {};
      std::size_t indent = words[0].begin;
      std::string line(text.substr(0, indent));
      line.append(text.substr(comment)).push_back('\n');
      // The comment before its line, which keeps the instruction alone.
      Range start = map.text_range(n, 0, 0);
      return {fix(at, message, "Move the comment to a line of its own",
                  {{{start.start, start.start}, std::move(line)},
                   {map.text_range(n, words[0].end, text.size()), ""}})};
    }
    case WarningKind::open_definition:
      if (w.macro.empty()) return {};
      return {fix(at, message, joined({"Add 'mend ", w.macro, "' at the end"}),
                  {append_line(map, joined({"mend ", w.macro}))})};
    default:
      return {};
  }
}

QuickFix add_mend_before(const SourceMap& map, long before, std::string_view macro, const Range& at,
                         const std::string& message) {
  Position start = map.text_range(before, 0, 0).start;
  start.character = 0;
  std::string name(macro);
  return fix(at, message, "Add 'mend " + name + "' before the next definition",
             {{{start, start}, "mend " + name + "\n"}});
}

}  // namespace m30::lsp
