// Text made of pieces in one allocation. Also keeps clear of GCC 12's
// -Wrestrict warnings inside std::string's own code, which "literal" +
// std::string(view) sets off in optimized builds.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace m30::lsp {

inline std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string text;
  text.reserve(size);
  for (std::string_view p : pieces) text.append(p);
  return text;
}

}  // namespace m30::lsp
