#include "mnemonics.h"

#include <array>

#include "case_fold.h"

namespace m30::lsp {

namespace {

constexpr std::array<Word, 3> kDirectives = {{
    {"macro", "begins a macro definition: macro NAME PARAM..., up to mend NAME"},
    {"mend", "ends the macro definition it names: mend NAME"},
    {".code", "ends the macro definitions; the program follows"},
}};

}  // namespace

std::span<const Word> mnemonics() {
  return kMnemonics;
}

std::span<const Word> directives() {
  return kDirectives;
}

const Word* find_word(std::string_view name) {
  for (const Word& w : kMnemonics) {
    if (equals_ignore_case(w.name, name)) return &w;
  }
  for (const Word& w : kDirectives) {
    if (equals_ignore_case(w.name, name)) return &w;
  }
  return nullptr;
}

}  // namespace m30::lsp
