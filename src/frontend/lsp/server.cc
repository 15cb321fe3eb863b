#include "server.h"

#include <new>

#include "diagnostic_chain.h"
#include "diagnostic_text.h"
#include "hover_text.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// An error to answer a request with.
struct RpcError {
  int code;
  std::string message;
};

[[noreturn]] void invalid_params(const std::string& why) {
  throw RpcError{error_code::kInvalidParams, why};
}

const json& member(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    invalid_params(std::string("missing '") + name + "'");
  }
  return object[name];
}

const std::string& string_member(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_string()) invalid_params(std::string("'") + name + "' is not a string");
  return value.get_ref<const std::string&>();
}

std::size_t unsigned_member(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_number_unsigned()) {
    invalid_params(std::string("'") + name + "' is not an unsigned integer");
  }
  return value.get<std::size_t>();
}

Position position_of(const json& params) {
  const json& p = member(params, "position");
  return {unsigned_member(p, "line"), unsigned_member(p, "character")};
}

Range range_of(const json& params) {
  const json& r = member(params, "range");
  const json& start = member(r, "start");
  const json& end = member(r, "end");
  return {{unsigned_member(start, "line"), unsigned_member(start, "character")},
          {unsigned_member(end, "line"), unsigned_member(end, "character")}};
}

// A member found by following names through nested objects, or null.
const json* find_path(const json& object, std::initializer_list<const char*> names) {
  const json* at = &object;
  for (const char* name : names) {
    if (!at->is_object() || !at->contains(name)) return nullptr;
    at = &(*at)[name];
  }
  return at;
}

// The version after "macro_30 " on the first line of --version.
std::string server_version() {
  std::string_view text = version_text();
  text = text.substr(0, text.find('\n'));
  std::size_t blank = text.find(' ');
  return std::string(blank == std::string_view::npos ? text : text.substr(blank + 1));
}

// Arrays and objects nested deeper than this are refused before they are
// parsed: no message of the protocol comes near it, and copying or printing
// a value recurses once per level.
constexpr int kMaxNesting = 128;

// Whether the JSON text opens more than kMaxNesting arrays and objects at
// once, counting the brackets outside strings.
bool nested_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// A request's id as JSON-RPC allows it: a string or an integer.
bool valid_id(const json& id) {
  return id.is_string() || id.is_number_integer();
}

// The byte offset in text of a position, for a change that replaces a range.
std::size_t offset_of(const DocumentText& text, const json& position, PositionEncoding encoding) {
  std::size_t line = unsigned_member(position, "line");
  std::size_t character = unsigned_member(position, "character");
  if (line >= text.line_count()) return text.text().size();
  std::string_view l = text.line(line);
  return static_cast<std::size_t>(l.data() - text.text().data()) + byte_of(l, character, encoding);
}

}  // namespace

struct LanguageServer::Document {
  std::string text;
  json version;  // as the client numbers it
  bool changed = true;
  bool to_publish = false;
  std::unique_ptr<Analysis> analysis;
};

LanguageServer::LanguageServer(Send send, const Limits& limits)
    : send_(std::move(send)), limits_(limits) {}

LanguageServer::~LanguageServer() = default;

int LanguageServer::exit_status() const {
  return phase_ == Phase::exited && shutdown_received_ ? 0 : 1;
}

void LanguageServer::respond_error(const json& id, int code, const std::string& message) {
  send_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::framing_error(const std::string& why) {
  respond_error(nullptr, error_code::kParseError, why);
}

void LanguageServer::receive(std::string_view body) {
  if (nested_too_deep(body)) {
    return respond_error(
        nullptr, error_code::kParseError,
        "the message nests deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    return respond_error(nullptr, error_code::kParseError, "the message is not JSON");
  }
  if (!message.is_object()) {
    return respond_error(nullptr, error_code::kInvalidRequest, "the message is not an object");
  }
  bool has_id = message.contains("id");
  json id = has_id && valid_id(message["id"]) ? message["id"] : json(nullptr);
  if (has_id && id.is_null()) {
    return respond_error(nullptr, error_code::kInvalidRequest, "the id is not a string or integer");
  }
  auto method_it = message.find("method");
  if (method_it == message.end()) {
    // A response to a request of ours: the server sends none, so it is dropped.
    if (has_id && (message.contains("result") || message.contains("error"))) return;
    return respond_error(id, error_code::kInvalidRequest, "the message has no method");
  }
  if (!method_it->is_string() || message.value("jsonrpc", json()) != "2.0") {
    if (!has_id) return;  // a broken notification gets no answer
    return respond_error(id, error_code::kInvalidRequest,
                         "not a JSON-RPC 2.0 request with a method name");
  }
  const std::string& method = method_it->get_ref<const std::string&>();
  static const json kNoParams = json::object();
  auto params_it = message.find("params");
  const json& params = params_it != message.end() ? *params_it : kNoParams;
  if (!has_id) {
    try {
      handle_notification(method, params);
    } catch (const RpcError&) {
    } catch (const json::exception&) {
    }
    return;
  }
  try {
    json result = handle_request(method, params);
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  } catch (const RpcError& e) {
    respond_error(id, e.code, e.message);
  } catch (const json::exception& e) {
    respond_error(id, error_code::kInvalidParams, e.what());
  } catch (const std::bad_alloc&) {
    respond_error(id, error_code::kInternalError, "out of memory");
  }
}

json LanguageServer::handle_request(const std::string& method, const json& params) {
  if (method == "initialize") {
    if (phase_ == Phase::uninitialized) return initialize(params);
    throw RpcError{error_code::kInvalidRequest, "initialize was received already"};
  }
  if (phase_ == Phase::uninitialized) {
    throw RpcError{error_code::kServerNotInitialized, "initialize was not received yet"};
  }
  if (phase_ == Phase::shut_down) {
    throw RpcError{error_code::kInvalidRequest, "the server is shut down"};
  }
  if (method == "shutdown") {
    phase_ = Phase::shut_down;
    shutdown_received_ = true;
    return nullptr;
  }
  // The document first, then the position, so that a request missing both
  // is told of the document.
  if (method == "textDocument/hover") {
    Analysis& a = analysed(params);
    json answer = hover(a, position_of(params));
    if (!client_.markdown_hover && answer.is_object()) {
      json& contents = answer["contents"];
      contents = {{"kind", "plaintext"},
                  {"value", plain_text_of(contents["value"].get<std::string>())}};
    }
    return answer;
  }
  if (method == "textDocument/definition") {
    Analysis& a = analysed(params);
    return definition(a, position_of(params));
  }
  if (method == "textDocument/references") {
    Analysis& a = analysed(params);
    const json* include = find_path(params, {"context", "includeDeclaration"});
    return references(a, position_of(params),
                      include != nullptr && include->is_boolean() && include->get<bool>());
  }
  if (method == "textDocument/documentSymbol") return document_symbols(analysed(params));
  if (method == "textDocument/foldingRange") return folding_ranges(analysed(params));
  if (method == "textDocument/completion") {
    Analysis& a = analysed(params);
    Position p;
    bool has_position = params.contains("position");
    if (has_position) p = position_of(params);
    return {{"isIncomplete", false},
            {"items", completion(a, client_.snippets, has_position ? &p : nullptr)}};
  }
  if (method == "textDocument/semanticTokens/full") return semantic_tokens(analysed(params));
  if (method == "textDocument/documentHighlight") {
    Analysis& a = analysed(params);
    return document_highlights(a, position_of(params));
  }
  if (method == "textDocument/prepareRename") {
    Analysis& a = analysed(params);
    return prepare_rename(a, position_of(params));
  }
  if (method == "textDocument/rename") {
    Analysis& a = analysed(params);
    std::string why;
    json edit = rename_edit(a, position_of(params), string_member(params, "newName"), &why);
    if (!why.empty()) throw RpcError{error_code::kRequestFailed, why};
    return edit;
  }
  if (method == "textDocument/inlayHint") {
    Analysis& a = analysed(params);
    return inlay_hints(a, range_of(params));
  }
  if (method == "textDocument/signatureHelp") {
    Analysis& a = analysed(params);
    return signature_help(a, position_of(params));
  }
  if (method == "workspace/executeCommand") {
    const std::string& command = string_member(params, "command");
    const json& arguments = member(params, "arguments");
    if (!arguments.is_array() || arguments.empty()) invalid_params("no arguments");
    Analysis& a = analysed(arguments[0]);
    if (command == kExpandCallCommand) return expand_call(a, position_of(arguments[0]));
    if (command == kShowOutputCommand) return show_output(a, limits_);
    invalid_params("unknown command '" + command + "'");
  }
  if (method == "textDocument/codeAction") {
    Analysis& a = analysed(params);
    return code_actions(a, range_of(params));
  }
  throw RpcError{error_code::kMethodNotFound, "unknown method '" + method + "'"};
}

void LanguageServer::handle_notification(const std::string& method, const json& params) {
  if (method == "exit") {
    phase_ = Phase::exited;
    return;
  }
  if (phase_ != Phase::serving) return;
  if (method == "textDocument/didOpen") return did_open(params);
  if (method == "textDocument/didChange") return did_change(params);
  if (method == "textDocument/didClose") return did_close(params);
  if (method == "workspace/didChangeConfiguration") return did_change_configuration(params);
  // "initialized", "$/cancelRequest" (every request is answered before the
  // next is read), "$/setTrace", didSave and the rest need nothing.
}

json LanguageServer::initialize(const json& params) {
  client_ = read_capabilities(params);
  if (const json* options = find_path(params, {"initializationOptions"})) {
    SettingsRead read = read_settings(*options, &settings_);
    if (!read.error.empty()) show_settings_error(read.error);
  }
  phase_ = Phase::serving;
  json capabilities = {
      {"positionEncoding", client_.encoding == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"completionProvider", {{"resolveProvider", false}}},
      {"semanticTokensProvider", {{"legend", semantic_tokens_legend()}, {"full", true}}},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"documentHighlightProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"signatureHelpProvider", {{"triggerCharacters", {" ", ","}}}},
      {"inlayHintProvider", true},
      {"executeCommandProvider", {{"commands", command_names()}}},
  };
  return {{"capabilities", std::move(capabilities)},
          {"serverInfo", {{"name", "macro_30"}, {"version", server_version()}}}};
}

void LanguageServer::did_open(const json& params) {
  const json& item = member(params, "textDocument");
  Document& doc = documents_[string_member(item, "uri")];
  doc.text = string_member(item, "text");
  doc.version = item.value("version", json());
  doc.changed = true;
}

void LanguageServer::did_change(const json& params) {
  const json& item = member(params, "textDocument");
  auto it = documents_.find(string_member(item, "uri"));
  if (it == documents_.end()) return;
  Document& doc = it->second;
  const json& changes = member(params, "contentChanges");
  if (!changes.is_array()) return;
  for (const json& change : changes) {
    const std::string& text = string_member(change, "text");
    if (!change.contains("range")) {
      doc.text = text;
      continue;
    }
    // A client may send ranges though the server asks for whole texts.
    DocumentText current(std::move(doc.text));
    std::size_t from =
        offset_of(current, member(member(change, "range"), "start"), client_.encoding);
    std::size_t to = offset_of(current, member(member(change, "range"), "end"), client_.encoding);
    std::string edited = current.text();
    if (to < from) std::swap(from, to);
    edited.replace(from, to - from, text);
    doc.text = std::move(edited);
  }
  doc.version = item.value("version", json());
  doc.changed = true;
}

void LanguageServer::did_close(const json& params) {
  const std::string& uri = string_member(member(params, "textDocument"), "uri");
  if (documents_.erase(uri) == 0) return;
  send_({{"jsonrpc", "2.0"},
         {"method", "textDocument/publishDiagnostics"},
         {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

void LanguageServer::did_change_configuration(const json& params) {
  const json* value = find_path(params, {"settings"});
  if (value == nullptr) return;
  SettingsRead read = read_settings(*value, &settings_);
  if (!read.error.empty()) return show_settings_error(read.error);
  if (!read.warnings_given) return;
  for (auto& entry : documents_) entry.second.changed = true;
}

void LanguageServer::show_settings_error(const std::string& why) {
  // MessageType Warning.
  send_({{"jsonrpc", "2.0"},
         {"method", "window/showMessage"},
         {"params", {{"type", 2}, {"message", "macro_30: " + why}}}});
}

Analysis& LanguageServer::analysed(const json& params) {
  const std::string& uri = string_member(member(params, "textDocument"), "uri");
  auto it = documents_.find(uri);
  if (it == documents_.end()) invalid_params("no open document " + uri);
  Document& doc = it->second;
  if (doc.changed) analyse(uri, doc);
  if (doc.analysis == nullptr) throw RpcError{error_code::kInternalError, "no analysis"};
  return *doc.analysis;
}

void LanguageServer::analyse(const std::string& uri, Document& doc) {
  doc.analysis =
      std::make_unique<Analysis>(uri, doc.text, client_.encoding, limits_, settings_.warnings);
  doc.changed = false;
  doc.to_publish = true;
}

void LanguageServer::publish(const std::string& uri, const Document& doc) {
  json diagnostics = doc.analysis->diagnostics();
  if (!client_.related_information) fold_related_information(diagnostics);
  json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (doc.version.is_number_integer()) params["version"] = doc.version;
  send_({{"jsonrpc", "2.0"},
         {"method", "textDocument/publishDiagnostics"},
         {"params", std::move(params)}});
}

void LanguageServer::idle() {
  for (auto& [uri, doc] : documents_) {
    try {
      if (doc.changed) analyse(uri, doc);
    } catch (const std::bad_alloc&) {
      // The last finished analysis stays.
      doc.changed = false;
      continue;
    }
    if (doc.to_publish && doc.analysis != nullptr) {
      publish(uri, doc);
      doc.to_publish = false;
    }
  }
}

}  // namespace m30::lsp
