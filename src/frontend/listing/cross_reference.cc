#include "listing/cross_reference.h"

#include <algorithm>

namespace m30 {

namespace {
// The keys remembered for the line met last.
constexpr std::size_t kRecent = 16;
}  // namespace

std::uint32_t CrossReference::line_of(long line) {
  if (line <= 0) return 0;
  return static_cast<unsigned long>(line) >= UINT32_MAX ? UINT32_MAX
                                                        : static_cast<std::uint32_t>(line);
}

void CrossReference::add(std::vector<Entry>& entries, bool& sorted, std::uint32_t key, long line) {
  if (entries.size() >= kMostEntries) {
    complete_ = false;
    return;
  }
  Entry entry{key, line_of(line)};
  if (!entries.empty()) {
    const Entry& last = entries.back();
    if (last.key == entry.key && last.line == entry.line) return;
    if (last.key > entry.key || (last.key == entry.key && last.line > entry.line)) sorted = false;
  }
  entries.push_back(entry);
}

void CrossReference::call(std::uint32_t macro, long line) {
  add(calls_, calls_sorted_, macro, line);
}

void CrossReference::use(std::string_view operand, long line) {
  if (operand.empty()) return;
  if (uses_.size() >= kMostEntries) {
    complete_ = false;
    return;
  }
  auto name_of = [this](long i) -> std::string_view {
    auto at = static_cast<std::size_t>(i);
    std::size_t end = at + 1 < name_starts_.size() ? name_starts_[at + 1] : names_.size();
    return std::string_view(names_).substr(name_starts_[at], end - name_starts_[at]);
  };
  FirstIndex::Key key = name_first_.key(operand);
  long found = name_first_.find(key, name_of);
  if (found < 0) {
    if (names_.size() + operand.size() > UINT32_MAX) {
      complete_ = false;
      return;
    }
    found = static_cast<long>(name_starts_.size());
    name_starts_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_.append(operand);
    name_first_.add(FirstIndex::Key{name_of(found), key.hash}, found, name_of);
  }
  auto name = static_cast<std::uint32_t>(found);
  std::uint32_t at = line_of(line);
  if (at != recent_line_) {
    recent_line_ = at;
    recent_.clear();
  }
  if (std::find(recent_.begin(), recent_.end(), name) != recent_.end()) return;
  if (recent_.size() < kRecent) recent_.push_back(name);
  add(uses_, uses_sorted_, name, line);
}

const std::vector<long>& CrossReference::lines_of(std::vector<Entry>& entries, bool& sorted,
                                                  std::uint32_t key) {
  if (!sorted) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.line < b.line;
    });
    sorted = true;
  }
  found_.clear();
  auto first = std::lower_bound(entries.begin(), entries.end(), key,
                                [](const Entry& e, std::uint32_t k) { return e.key < k; });
  for (auto it = first; it != entries.end() && it->key == key; ++it) {
    long line = static_cast<long>(it->line);
    if (found_.empty() || found_.back() != line) found_.push_back(line);
  }
  return found_;
}

const std::vector<long>& CrossReference::lines_calling(std::uint32_t macro) {
  return lines_of(calls_, calls_sorted_, macro);
}

const std::vector<long>& CrossReference::lines_using(std::string_view name) {
  auto name_of = [this](long i) -> std::string_view {
    auto at = static_cast<std::size_t>(i);
    std::size_t end = at + 1 < name_starts_.size() ? name_starts_[at + 1] : names_.size();
    return std::string_view(names_).substr(name_starts_[at], end - name_starts_[at]);
  };
  long found = name_first_.find(name, name_of);
  if (found < 0) {
    found_.clear();
    return found_;
  }
  return lines_of(uses_, uses_sorted_, static_cast<std::uint32_t>(found));
}

}  // namespace m30
