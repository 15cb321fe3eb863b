// The words a source is written in, with the one line an editor shows for
// each: the machine's mnemonics (the core's table, in its order) and the
// words of the macro processor itself.
#pragma once

#include <span>
#include <string_view>

#include "machine_mnemonics.h"

namespace m30::lsp {

using Word = Mnemonic;

// The 19 mnemonics of the machine, which no macro may be named.
std::span<const Word> mnemonics();
// "macro", "mend" and ".code".
std::span<const Word> directives();

// The description of a mnemonic or directive, in any letter case; null for
// any other word.
const Word* find_word(std::string_view name);

}  // namespace m30::lsp
