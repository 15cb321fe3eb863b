// Splitting a line into tokens. Tokens are separated by runs of tabs, blanks,
// commas and line feeds (the separator set `format`); each token is a view
// into the line, which must stay unchanged while its tokens are in use.
#pragma once

#include <array>
#include <string_view>

namespace m30 {

// One flag per byte value: 1 for the separators.
inline constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', ' ', ',', '\n'}) table[c] = true;
  return table;
}();

inline bool is_separator(char c) {
  return kSeparators[static_cast<unsigned char>(c)];
}

class Tokenizer {
 public:
  Tokenizer() = default;
  explicit Tokenizer(std::string_view line) : rest_(line) {}

  // The next token, continuing where the previous one ended; empty when no
  // token is left.
  std::string_view next() {
    std::size_t i = 0;
    while (i < rest_.size() && is_separator(rest_[i])) ++i;
    std::size_t start = i;
    while (i < rest_.size() && !is_separator(rest_[i])) ++i;
    std::string_view token = rest_.substr(start, i - start);
    rest_.remove_prefix(i);
    return token;
  }

 private:
  std::string_view rest_;
};

// A token that begins with ';' starts a comment.
inline bool is_comment(std::string_view token) {
  return !token.empty() && token[0] == ';';
}

// An empty token or a comment: what counts as a missing operand.
inline bool is_missing(std::string_view token) {
  return token.empty() || token[0] == ';';
}

}  // namespace m30
