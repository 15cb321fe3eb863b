#include "diagnostics/source_texts.h"

#include <algorithm>

namespace m30 {

void SourceTexts::record(long line, std::string_view text) {
  if (line <= 0 || static_cast<unsigned long>(line) >= UINT32_MAX) return;
  auto number = static_cast<std::uint32_t>(line);
  if (!kept_.empty() && kept_.back().line == number) {
    // The whole line so far replaces its earlier pieces.
    text_.resize(kept_.back().start);
    kept_.pop_back();
  }
  if (kept_.size() >= kMostLines || text_.size() + text.size() > kMostBytes) return;
  if (!kept_.empty() && kept_.back().line > number) return;  // out of order: not kept
  kept_.push_back({number, static_cast<std::uint32_t>(text_.size())});
  text_.append(text);
}

std::string_view SourceTexts::text_of(long line) const {
  if (line <= 0 || static_cast<unsigned long>(line) >= UINT32_MAX) return {};
  auto number = static_cast<std::uint32_t>(line);
  auto found = std::lower_bound(kept_.begin(), kept_.end(), number,
                                [](const Kept& k, std::uint32_t n) { return k.line < n; });
  if (found == kept_.end() || found->line != number) return {};
  std::size_t end = found + 1 == kept_.end() ? text_.size() : (found + 1)->start;
  return std::string_view(text_).substr(found->start, end - found->start);
}

}  // namespace m30
