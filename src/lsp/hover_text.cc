#include "hover_text.h"

namespace m30::lsp {

std::string plain_text_of(std::string_view markdown) {
  std::string text;
  text.reserve(markdown.size());
  bool in_fence = false;
  while (!markdown.empty()) {
    std::size_t end = markdown.find('\n');
    std::string_view line = markdown.substr(0, end);
    markdown.remove_prefix(end == std::string_view::npos ? markdown.size() : end + 1);
    bool last = end == std::string_view::npos;
    if (line.starts_with("```")) {
      in_fence = !in_fence;
      continue;
    }
    if (in_fence) {
      text.append(line);
    } else {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '`') {
          text.push_back('\'');
          continue;
        }
        if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '*') {
          ++i;
          continue;
        }
        text.push_back(line[i]);
      }
    }
    if (!last) text.push_back('\n');
  }
  return text;
}

}  // namespace m30::lsp
