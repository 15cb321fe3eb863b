// What each token of a line means: a directive, a mnemonic, a macro's name,
// a formal parameter, a label, a comment. Hover, navigation and colouring
// all ask here.
//
// A line is split as the pass splits it (tokenizer.h), and its tokens are
// read by what the pass's events told of the line: a definition header names
// its macro and its formal parameters in order; a body line is read through
// the node recorded from it, whose operands hold positional references where
// the line named a formal parameter; a call names the macro it expanded.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "analysis.h"

namespace m30::lsp {

enum class TokenKind {
  comment,     // from a ';' token to the end of the line
  directive,   // "macro", "mend", ".code"
  mnemonic,    // a reserved mnemonic of the machine
  macro_name,  // the name of a macro: defined, called or closed
  parameter,   // a formal parameter of the macro being defined
  label,       // a label's name: placed, or named as an operand
  number,      // an operand of decimal digits
  other,       // any other word
};

struct LineToken {
  std::size_t begin = 0;  // bytes in the pass line's text
  std::size_t end = 0;
  std::size_t index = 0;  // 0 for the line's first token
  std::string_view text;  // the word: a label without its ':'
  TokenKind kind = TokenKind::other;
  bool declaration = false;            // it is where the thing is defined or placed
  const MNT* macro = nullptr;          // macro_name; parameter: its macro
  int parameter = 0;                   // parameter: its position, from 1
  const LABEL_ENTRY* label = nullptr;  // label: the label table's entry, if any
};

// The tokens of pass line n with their meanings, in order; a comment is one
// token to the end of the line. tokens is cleared first.
void line_tokens(Analysis& a, long n, std::vector<LineToken>* tokens);

// The token that holds byte `byte` of the line's text (its end included, so
// a cursor just after a word finds it), or null.
const LineToken* token_at(const std::vector<LineToken>& tokens, std::size_t byte);

}  // namespace m30::lsp
