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

class Classifier {
 public:
  Classifier(Analysis& a, long n) : t_(a.tables()), facts_(a.facts(n)) {
    if (const PassLine* p = a.map().line(n))
      physical_line_ = static_cast<long>(p->document_line) + 1;
    if (facts_.macro != 0) macro_ = &macro_at(t_, facts_.macro);
    if (facts_.role == LineRole::body && facts_.node != kNoNode) {
      node_ = &node_at(t_, facts_.node);
      slots_ = operand_slots(t_, *node_);
    }
  }

  void classify(LineToken& token) {
    switch (facts_.role) {
      case LineRole::header:
        return header(token);
      case LineRole::body:
        return body(token);
      case LineRole::call:
        if (token.index == 0) return set_macro(token, macro_, false);
        return operand(token);
      case LineRole::label:
        if (token.index == 0) {
          drop_colon(token);
          return placed_label(token);
        }
        // What follows a label is an error (diagnostic 3), shown as written.
        if (token.index == 1 && find_word(token.text) != nullptr) {
          token.kind = TokenKind::mnemonic;
          return;
        }
        return operand(token);
      case LineRole::instruction:
      case LineRole::other:
        if (token.index == 0) return first_word(token);
        return operand(token);
    }
  }

 private:
  // "macro NAME P1 P2 ...": the parameters are the words after the name, in
  // the order the header recorded them.
  void header(LineToken& token) {
    if (token.index == 0) {
      token.kind = TokenKind::directive;
    } else if (token.index == 1) {
      set_macro(token, macro_, true);
    } else if (macro_ != nullptr && token.index - 1 <= macro_->no_of_parameters) {
      set_parameter(token, static_cast<int>(token.index - 1), true);
    }
  }

  // A body line, read through its node: operand slot i holds what the line's
  // token i + 1 became (token 0 for a label), a positional reference where
  // it named a formal parameter.
  void body(LineToken& token) {
    if (node_ == nullptr) return;
    switch (node_->kind) {
      case NodeKind::label:
        if (token.index == 0) {
          drop_colon(token);
          return reference(token, 0);
        }
        return;
      case NodeKind::mend:
        if (token.index == 0) {
          token.kind = TokenKind::directive;
        } else if (token.index == 1 && macro_ != nullptr && slot_is(0, macro_->name)) {
          set_macro(token, macro_, false);
        }
        return;
      case NodeKind::call:
        if (token.index == 0) return set_macro(token, search_mnt(t_, token.text), false);
        return reference(token, token.index - 1);
      case NodeKind::instruction:
        if (token.index == 0) {
          // A mnemonic that names a macro defined after this one calls it
          // when the body is replayed.
          if (equals_ignore_case(token.text, "macro")) {
            token.kind = TokenKind::directive;
          } else if (find_word(token.text) != nullptr) {
            token.kind = TokenKind::mnemonic;
          } else {
            set_macro(token, search_mnt(t_, token.text), false);
          }
          return;
        }
        if (token.index == 1) return reference(token, 0);
        return;
    }
  }

  bool slot_is(std::size_t slot, TextId id) const {
    return slot < slots_.size() && slots_[slot] == id;
  }

  // The token that operand slot `slot` of the node keeps: a formal
  // parameter where the slot holds a positional reference to one.
  void reference(LineToken& token, std::size_t slot) {
    int position = slot < slots_.size() ? reference_digit(t_.text(slots_[slot])) : 0;
    if (macro_ != nullptr && position >= 1 && position <= macro_->no_of_parameters) {
      return set_parameter(token, position, false);
    }
    if (token.index > 0) operand(token);
  }

  void first_word(LineToken& token) {
    if (is_directive(token.text)) {
      token.kind = TokenKind::directive;
    } else if (find_word(token.text) != nullptr) {
      token.kind = TokenKind::mnemonic;
    } else if (token.text.ends_with(':')) {
      drop_colon(token);
      placed_label(token);
    } else {
      // A call written before its macro's definition: copied as a line,
      // but it names that macro.
      set_macro(token, search_mnt(t_, token.text), false);
    }
  }

  void operand(LineToken& token) {
    if (is_number(token.text)) {
      token.kind = TokenKind::number;
      return;
    }
    if (const LABEL_ENTRY* entry = search_label_table(t_, token.text)) {
      token.kind = TokenKind::label;
      token.label = entry;
    }
  }

  // A label written in the program: where it is placed when the label
  // table's entry of its name is this line's.
  void placed_label(LineToken& token) {
    token.kind = TokenKind::label;
    token.label = search_label_table(t_, token.text);
    token.declaration = token.label != nullptr && token.label->line_no() == physical_line_ &&
                        placing_macro(t_, *token.label) == nullptr;
  }

  // A label's name is the word before its ':'.
  static void drop_colon(LineToken& token) {
    if (!token.text.ends_with(':')) return;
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
    token.kind = TokenKind::parameter;
    token.macro = macro_;
    token.parameter = p;
    token.declaration = declaration;
  }

  Tables& t_;
  long physical_line_ = 0;  // the line of the file the pass's line was read from
  LineFacts facts_;
  const MNT* macro_ = nullptr;
  const macro_def_table* node_ = nullptr;
  std::span<const TextId> slots_;
};

}  // namespace

void line_tokens(Analysis& a, long n, std::vector<LineToken>* tokens) {
  tokens->clear();
  std::string_view text = a.map().text(n);
  Classifier classifier(a, n);
  Tokenizer words(text);
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    auto begin = static_cast<std::size_t>(word.data() - text.data());
    LineToken token{
        .begin = begin, .end = begin + word.size(), .index = tokens->size(), .text = word};
    if (is_comment(word)) {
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
