// Texts for the tests of a platform's replacement files: large, cut into
// blocks that lines straddle, and the CRLF form they must reach the file in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace m30 {

// About twice the CRLF writers' staging, so that texts cross their flushes.
inline constexpr std::size_t kBlock = std::size_t{1} << 21;

// The text in blocks of uneven size, so that lines straddle block boundaries.
// The views point into content, which must outlive them.
inline std::vector<std::string_view> text_of(const std::string& content) {
  std::vector<std::string_view> blocks;
  for (std::size_t at = 0; at < content.size(); at += 77777) {
    blocks.push_back(std::string_view(content).substr(at, 77777));
  }
  return blocks;
}

// The content with each "\n" as "\r\n".
inline std::string with_crlf(const std::string& content) {
  std::string converted;
  for (char c : content) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

}  // namespace m30
