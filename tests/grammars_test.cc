// The page's syntax and the editor grammars colour the machine's mnemonics:
// each lists exactly the core's table of them, in its order.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine_mnemonics.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
  std::ifstream in(fs::path(M30_SOURCE_DIR) / path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words in capitals between the first `begin` and the `end` after it.
std::vector<std::string> listed(const std::string& text, const std::string& begin,
                                const std::string& end) {
  std::size_t from = text.find(begin);
  if (from == std::string::npos) return {"(no " + begin + ")"};
  from += begin.size();
  std::size_t to = text.find(end, from);
  if (to == std::string::npos) return {"(no " + end + ")"};
  std::vector<std::string> words;
  for (std::size_t i = from; i < to;) {
    if (std::isupper(static_cast<unsigned char>(text[i])) == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < to && std::isupper(static_cast<unsigned char>(text[j])) != 0) ++j;
    words.emplace_back(text, i, j - i);
    i = j;
  }
  return words;
}

TEST(Grammars, ListTheMachinesMnemonicsAsTheCoreDoes) {
  std::vector<std::string> mnemonics;
  for (const m30::Mnemonic& m : m30::kMnemonics) mnemonics.emplace_back(m.name);
  struct Grammar {
    const char* path;
    const char* begin;  // what stands before the list
    const char* end;    // and after it
  };
  const Grammar grammars[] = {
      {"web/source_syntax.js", "const kMnemonics = new Set([", "]);"},
      {"editors/vim/syntax/macro30.vim", "syntax match macro30Mnemonic", "\\)\\ze"},
      {"editors/emacs/macro30.el", "(defconst macro30--mnemonics", "))"},
      {"editors/vscode/syntaxes/macro30.tmLanguage.json", "\"instruction\": {", "))"},
  };
  for (const Grammar& g : grammars) {
    EXPECT_EQ(listed(file_text(g.path), g.begin, g.end), mnemonics) << g.path;
  }
}

}  // namespace
