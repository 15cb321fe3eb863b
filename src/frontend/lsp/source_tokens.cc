#include "source_tokens.h"

#include "case_fold.h"
#include "mnemonics.h"
#include "tokenizer.h"

namespace m30::lsp {

namespace {

bool is_number(std::string_view word) {
  if (word.starts_with('-')) word.remove_prefix(1);
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_directive(std::string_view word) {
  const Word* w = find_word(word);
  return w != nullptr && !w->name.empty() && (w->name[0] == '.' || w->name[0] == 'm');
}

// The position (from 1) of word among the macro's formal parameters, or 0.
int parameter_of(const Tables& t, const MNT* macro, std::string_view word) {
  if (macro == nullptr) return 0;
  std::span<const TextId> names = parameters(t, *macro);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equals_ignore_case(t.text(names[i]), word)) return static_cast<int>(i + 1);
  }
  return 0;
}

class Classifier {
 public:
  Classifier(Analysis& a, LineFacts facts) : t_(a.tables()), facts_(facts) {
    if (facts.macro != 0) macro_ = &macro_at(t_, facts.macro);
  }

  void classify(LineToken& token) {
    switch (facts_.role) {
      case LineRole::header:
        if (token.index == 0) return set(token, TokenKind::directive);
        if (token.index == 1) return set_macro(token, macro_, true);
        return set_parameter(token, parameter_of(t_, macro_, token.text), true);
      case LineRole::body:
        return body(token);
      case LineRole::call:
        if (token.index == 0) return set_macro(token, macro_, false);
        return operand(token, false);
      case LineRole::label:
        if (token.index == 0) {
          if (token.text.ends_with(':')) drop_colon(token);
          return label(token, true);
        }
        // What follows a label is an error (diagnostic 3), shown as written.
        if (token.index == 1 && find_word(token.text) != nullptr) {
          return set(token, TokenKind::mnemonic);
        }
        return operand(token, false);
      case LineRole::instruction:
      case LineRole::other:
        if (token.index == 0) return first_word(token);
        return operand(token, false);
    }
  }

 private:
  void body(LineToken& token) {
    if (token.index == 0) {
      first_is_mend_ = equals_ignore_case(token.text, "mend");
      if (first_is_mend_ || equals_ignore_case(token.text, "macro")) {
        return set(token, TokenKind::directive);
      }
      if (token.text.ends_with(':')) {
        drop_colon(token);
        int p = parameter_of(t_, macro_, token.text);
        if (p != 0) set_parameter(token, p, false);
        return;
      }
      return first_word(token);
    }
    if (token.index == 1 && first_is_mend_) {
      if (macro_ != nullptr && equals_ignore_case(token.text, macro_name(t_, *macro_))) {
        set_macro(token, macro_, false);
      }
      return;
    }
    return operand(token, true);
  }

  void first_word(LineToken& token) {
    first_is_mend_ = equals_ignore_case(token.text, "mend");
    if (is_directive(token.text)) return set(token, TokenKind::directive);
    if (find_word(token.text) != nullptr) return set(token, TokenKind::mnemonic);
    if (token.text.ends_with(':')) {
      drop_colon(token);
      return label(token, facts_.role == LineRole::other);
    }
    if (const MNT* m = search_mnt(t_, token.text)) return set_macro(token, m, false);
  }

  void operand(LineToken& token, bool in_body) {
    if (in_body) {
      int p = parameter_of(t_, macro_, token.text);
      if (p != 0) return set_parameter(token, p, false);
    }
    if (is_number(token.text)) return set(token, TokenKind::number);
    const LABEL_ENTRY* entry = search_label_table(t_, token.text);
    if (entry != nullptr) {
      token.kind = TokenKind::label;
      token.label = entry;
    }
  }

  void label(LineToken& token, bool declaration) {
    token.kind = TokenKind::label;
    token.declaration = declaration;
    token.label = search_label_table(t_, token.text);
  }

  static void set(LineToken& token, TokenKind kind) { token.kind = kind; }

  // A label's name is the word before its ':'.
  static void drop_colon(LineToken& token) {
    token.text.remove_suffix(1);
    --token.end;
  }

  static void set_macro(LineToken& token, const MNT* macro, bool declaration) {
    if (macro == nullptr) return;
    token.kind = TokenKind::macro_name;
    token.macro = macro;
    token.declaration = declaration;
  }

  void set_parameter(LineToken& token, int p, bool declaration) {
    if (p == 0) return;
    token.kind = TokenKind::parameter;
    token.macro = macro_;
    token.parameter = p;
    token.declaration = declaration;
  }

  Tables& t_;
  LineFacts facts_;
  const MNT* macro_ = nullptr;
  bool first_is_mend_ = false;
};

}  // namespace

void line_tokens(Analysis& a, long n, std::vector<LineToken>* tokens) {
  tokens->clear();
  std::string_view text = a.map().text(n);
  Classifier classifier(a, a.facts(n));
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t begin = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    LineToken token{
        .begin = begin, .end = i, .index = tokens->size(), .text = text.substr(begin, i - begin)};
    if (is_comment(token.text)) {
      token.end = text.size();
      token.text = text.substr(begin);
      token.kind = TokenKind::comment;
      tokens->push_back(token);
      break;
    }
    classifier.classify(token);
    tokens->push_back(token);
  }
}

const LineToken* token_at(const std::vector<LineToken>& tokens, std::size_t byte) {
  for (const LineToken& t : tokens) {
    if (byte >= t.begin && byte <= t.end) return &t;
  }
  return nullptr;
}

}  // namespace m30::lsp
