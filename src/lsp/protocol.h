// The pieces of the protocol every feature uses: positions and ranges, the
// JSON-RPC error codes, and the kinds whose numbers the protocol fixes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "text_range.h"

namespace m30::lsp {

using json = nlohmann::json;

inline json to_json(const Position& p) {
  return {{"line", p.line}, {"character", p.character}};
}

inline json to_json(const Range& r) {
  return {{"start", to_json(r.start)}, {"end", to_json(r.end)}};
}

inline json location(const std::string& uri, const Range& r) {
  return {{"uri", uri}, {"range", to_json(r)}};
}

// A member found by following names through nested objects, or null.
inline const json* find_path(const json& object, std::initializer_list<const char*> names) {
  const json* at = &object;
  for (const char* name : names) {
    if (!at->is_object() || !at->contains(name)) return nullptr;
    at = &(*at)[name];
  }
  return at;
}

// JSON-RPC 2.0 and LSP error codes.
namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
}  // namespace error_code

// DiagnosticSeverity.
enum class Severity { error = 1, warning = 2, information = 3, hint = 4 };

// Text for the client, as the protocol wants it: valid UTF-8, which a
// source's bytes need not be (a line cut by the 79-character read may end
// inside a character).
inline std::string serialize(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace m30::lsp
