#include "diagnostic_chain.h"

#include <string>

namespace m30::lsp {

namespace {

// A chain longer than this is shown by its first entries and its last one.
constexpr std::size_t kChainShown = 4;

// "in expansion of macro 'A' at line 35": a related entry and the line, as
// the editor numbers it, that it stands on.
std::string entry_text(const json& entry) {
  std::size_t line = entry["location"]["range"]["start"]["line"].get<std::size_t>() + 1;
  return entry["message"].get<std::string>() + " at line " + std::to_string(line);
}

// The entries [first, end) of a chain, the middle of a long one counted.
template <class Each>
void for_each_shown(const json& chain, std::size_t first, Each each) {
  std::size_t n = chain.size();
  for (std::size_t i = first; i < n; ++i) {
    if (n - first > kChainShown && i == first + kChainShown - 1 && i + 1 < n) {
      each(nullptr, n - 1 - i);
      i = n - 2;
      continue;
    }
    each(&chain[i], 0);
  }
}

}  // namespace

std::optional<json> at_body_line(const json& at_call) {
  auto chain = at_call.find("relatedInformation");
  if (chain == at_call.end() || !chain->is_array() || chain->empty()) return std::nullopt;
  json out = at_call;
  const json& body = (*chain)[0];
  out["range"] = body["location"]["range"];
  std::string calls;
  for_each_shown(*chain, 1, [&](const json* entry, std::size_t skipped) {
    if (!calls.empty()) calls += ", ";
    calls +=
        entry != nullptr ? entry_text(*entry) : "... " + std::to_string(skipped) + " more calls";
  });
  std::string message = at_call["message"].get<std::string>();
  // The first entry is the body line itself; a stop's note there says more.
  std::string note = body["message"].get<std::string>();
  if (note.starts_with("in the body of")) note.clear();
  if (!note.empty() && !calls.empty()) note += "; ";
  note += calls;
  if (!note.empty()) message += " (" + note + ")";
  out["message"] = std::move(message);
  json rest = json::array();
  for (std::size_t i = 1; i < chain->size(); ++i) rest.push_back((*chain)[i]);
  if (rest.empty()) {
    out.erase("relatedInformation");
  } else {
    out["relatedInformation"] = std::move(rest);
  }
  return out;
}

void fold_related_information(json& diagnostics) {
  for (json& d : diagnostics) {
    auto chain = d.find("relatedInformation");
    if (chain == d.end()) continue;
    std::string message = d["message"].get<std::string>();
    std::string folded = message;
    for_each_shown(*chain, 0, [&](const json* entry, std::size_t skipped) {
      if (entry == nullptr) {
        folded += "\n... " + std::to_string(skipped) + " more calls";
        return;
      }
      // The call the diagnostic stands at goes without saying.
      if (entry->at("location").at("range") == d["range"]) return;
      std::string text = entry_text(*entry);
      if (message.find(text) == std::string::npos) folded += "\n" + text;
    });
    d["message"] = std::move(folded);
    d.erase("relatedInformation");
  }
}

}  // namespace m30::lsp
