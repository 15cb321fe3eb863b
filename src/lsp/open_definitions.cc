#include "open_definitions.h"

namespace m30::lsp {

namespace {

std::string capitals(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool is_error(const json& d) {
  return d.value("severity", 0) == static_cast<int>(Severity::error);
}

}  // namespace

void OpenDefinitions::header(long n) {
  header_ = n;
  running_on_ = false;
  waiting_.clear();
}

void OpenDefinitions::closed(json& out) {
  for (json& d : waiting_) out.push_back(std::move(d));
  waiting_.clear();
  header_ = 0;
  running_on_ = false;
}

void OpenDefinitions::add(json d, long n, json& out) {
  if (header_ == 0 || n <= header_) return out.push_back(std::move(d));
  if (running_on_) return;
  waiting_.push_back(std::move(d));
}

void OpenDefinitions::ran_into(std::string_view name, json& out) {
  if (header_ == 0) return;
  for (json& d : waiting_) out.push_back(std::move(d));
  waiting_.clear();
  running_on_ = true;
  if (!name.empty()) taken_in_.insert(capitals(name));
}

bool OpenDefinitions::caused(std::string_view word) const {
  return !taken_in_.empty() && taken_in_.count(capitals(word)) != 0;
}

json OpenDefinitions::open_at_end(json warning) {
  std::size_t errors = 0;
  for (const json& d : waiting_) errors += is_error(d) ? 1 : 0;
  waiting_.clear();
  header_ = 0;
  if (errors > 0) {
    std::string& message = warning["message"].get_ref<std::string&>();
    message += "; " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
               " in those lines left out until it is closed";
    // The run fails all the same.
    warning["severity"] = static_cast<int>(Severity::error);
  }
  return warning;
}

}  // namespace m30::lsp
