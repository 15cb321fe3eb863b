#include "occurrences.h"

#include "case_fold.h"
#include "joined.h"
#include "mnemonics.h"
#include "requests.h"
#include "tokenizer.h"

namespace m30::lsp {

namespace {

// Whether the token names the same thing as the one asked about.
bool same_thing(const LineToken& token, const LineToken& asked) {
  if (token.kind != asked.kind) return false;
  switch (asked.kind) {
    case TokenKind::macro_name:
      return token.macro == asked.macro;
    case TokenKind::parameter:
      return token.macro == asked.macro && token.parameter == asked.parameter;
    case TokenKind::label:
      return token.label != nullptr ? token.label == asked.label
                                    : equals_ignore_case(token.text, asked.text);
    default:
      return false;
  }
}

// A name the source can hold as one token, without a comment or a label's
// colon in it.
bool is_name(std::string_view name) {
  if (name.empty() || name.starts_with(';') || name.starts_with('#')) return false;
  Tokenizer tokens(name);
  if (tokens.next() != name) return false;
  return name.find(':') == std::string_view::npos;
}

}  // namespace

std::vector<Occurrence> occurrences(Analysis& a, const LineToken& asked) {
  std::vector<Occurrence> found;
  if (asked.kind != TokenKind::macro_name && asked.kind != TokenKind::parameter &&
      asked.kind != TokenKind::label) {
    return found;
  }
  // A parameter is used only in its own definition.
  long first = 1;
  long last = a.map().pass_lines();
  if (asked.kind == TokenKind::parameter) {
    first = asked.macro->line_no;
    long mend = a.mend_line(*asked.macro);
    if (mend != 0) last = mend;
  }
  std::vector<LineToken> tokens;
  for (long n = first; n <= last; ++n) {
    line_tokens(a, n, &tokens);
    for (const LineToken& token : tokens) {
      if (!same_thing(token, asked)) continue;
      found.push_back({token_range(a, n, token), token.declaration, token.text.starts_with('#')});
    }
  }
  return found;
}

bool renamable(const LineToken& token, const Tables& t) {
  switch (token.kind) {
    case TokenKind::macro_name:
    case TokenKind::parameter:
      return true;
    case TokenKind::label:
      // A name an expansion placed is made from the call's argument.
      return token.label == nullptr || placing_macro(t, *token.label) == nullptr;
    default:
      return false;
  }
}

Renaming rename(Analysis& a, const LineToken& token, std::string_view new_name) {
  Tables& t = a.tables();
  if (token.kind != TokenKind::macro_name && token.kind != TokenKind::parameter &&
      token.kind != TokenKind::label) {
    return {{}, joined({"'", token.text, "' names no macro, label or parameter"})};
  }
  if (!renamable(token, t)) {
    return {{},
            joined({"'", token.text,
                    "' is placed by an expansion, as its call's argument with a suffix: rename "
                    "the argument"})};
  }
  if (!is_name(new_name)) return {{}, joined({"'", new_name, "' is not a name"})};
  std::string taken;
  switch (token.kind) {
    case TokenKind::macro_name:
      if (find_word(new_name) != nullptr) {
        taken = joined({"'", new_name, "' is a reserved word"});
      } else if (const MNT* m = search_mnt(t, new_name); m != nullptr && m != token.macro) {
        taken = joined({"a macro '", macro_name(t, *m), "' is defined already"});
      }
      break;
    case TokenKind::parameter:
      for (TextId p : parameters(t, *token.macro)) {
        if (equals_ignore_case(t.text(p), new_name) && !equals_ignore_case(t.text(p), token.text)) {
          taken = joined(
              {"'", new_name, "' is a parameter of '", macro_name(t, *token.macro), "' already"});
        }
      }
      break;
    case TokenKind::label:
      if (const LABEL_ENTRY* e = search_label_table(t, new_name);
          e != nullptr && e != token.label) {
        taken = joined({"a label '", e->label_name(), "' is placed already"});
      }
      break;
    default:
      break;
  }
  if (!taken.empty()) return {{}, taken};
  Renaming r;
  std::string name(new_name);
  // "#n" stays: it names the parameter by its place.
  for (const Occurrence& o : occurrences(a, token)) {
    if (!o.literal) r.edits.push_back({o.range, name});
  }
  return r;
}

}  // namespace m30::lsp
