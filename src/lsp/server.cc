#include "server.h"

#include <algorithm>
#include <new>
#include <optional>

#include "diagnostic_chain.h"
#include "diagnostic_text.h"
#include "editable_text.h"
#include "help_text.h"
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

// Messages with more values than this are refused before they are parsed:
// a value parsed takes some tens of bytes however short its text ("{}," is
// three bytes and takes some 100), so that 2^18 of them stay below 30 MB.
// A change of 10^4 edits by ranges holds some 9 * 10^4.
constexpr std::size_t kMaxValues = std::size_t{1} << 18;

// Why the JSON text cannot be parsed within the bounds, or empty: more than
// kMaxNesting arrays and objects open at once, or more than kMaxValues
// values, counted as the brackets that open one and the commas between
// elements and members, outside strings.
std::string too_large_to_parse(std::string_view text) {
  int depth = 0;
  std::size_t values = 0;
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
    } else if (c == '[' || c == '{' || c == ',') {
      if (++values > kMaxValues) {
        return "the message holds more than " + std::to_string(kMaxValues) + " values";
      }
      if (c != ',' && ++depth > kMaxNesting) {
        return "the message nests deeper than " + std::to_string(kMaxNesting) + " levels";
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

// A request's id as JSON-RPC allows it: a string or an integer.
bool valid_id(const json& id) {
  return id.is_string() || id.is_number_integer();
}

// The offset in text of a position, for a change that replaces a range.
std::size_t offset_of(EditableText& text, const json& position, PositionEncoding encoding) {
  return text.offset(unsigned_member(position, "line"), unsigned_member(position, "character"),
                     encoding);
}

}  // namespace

struct LanguageServer::Document {
  std::string text;
  json version;  // as the client numbers it
  bool changed = true;
  bool to_publish = false;
  // Why the text was not kept (a bound it passes), or empty.
  std::string refused;
  std::uint64_t used = 0;  // when its analysis was last made or asked for
  std::unique_ptr<Analysis> analysis;
};

LanguageServer::LanguageServer(Send send, const Limits& limits, const DocumentBounds& bounds)
    : send_(std::move(send)), limits_(limits), bounds_(bounds) {}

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

void LanguageServer::out_of_memory() {
  respond_error(nullptr, error_code::kInternalError,
                "out of memory: the server dropped what it was doing");
}

void LanguageServer::receive(std::string_view body) {
  if (std::string why = too_large_to_parse(body); !why.empty()) {
    return respond_error(nullptr, error_code::kParseError, why);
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
  take_text(doc, string_member(item, "text"));
  doc.version = item.value("version", json());
  doc.changed = true;
}

void LanguageServer::take_text(Document& doc, std::string text) {
  doc.text.clear();
  doc.text.shrink_to_fit();
  std::uint64_t others = 0;
  for (const auto& [uri, d] : documents_) others += d.text.size();
  if (text.size() > bounds_.document_bytes) {
    doc.refused = "the document is longer than " + std::to_string(bounds_.document_bytes) +
                  " bytes (the language server's bound)";
  } else if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >=
             bounds_.document_lines) {
    doc.refused = "the document has more than " + std::to_string(bounds_.document_lines) +
                  " lines (the language server's bound)";
  } else if (others + text.size() > bounds_.all_documents_bytes) {
    doc.refused = "the open documents would hold more than " +
                  std::to_string(bounds_.all_documents_bytes) +
                  " bytes together (the language server's bound); close some";
  } else {
    doc.refused.clear();
    doc.text = std::move(text);
  }
}

void LanguageServer::did_change(const json& params) {
  const json& item = member(params, "textDocument");
  auto it = documents_.find(string_member(item, "uri"));
  if (it == documents_.end()) return;
  Document& doc = it->second;
  const json& changes = member(params, "contentChanges");
  if (!changes.is_array()) return;
  // The edits by ranges that follow one another are made on one
  // EditableText, made whole when they are done or one fails.
  std::optional<EditableText> editing;
  auto done = [&] {
    if (editing) take_text(doc, editing->take());
    editing.reset();
  };
  try {
    for (const json& change : changes) {
      const std::string& text = string_member(change, "text");
      if (!change.contains("range")) {
        editing.reset();
        take_text(doc, text);
        continue;
      }
      // A client may send ranges though the server asks for whole texts.
      // A text not kept takes none.
      const json& range = member(change, "range");
      if (!doc.refused.empty()) continue;
      if (!editing) editing.emplace(std::move(doc.text));
      std::size_t from = offset_of(*editing, member(range, "start"), client_.encoding);
      std::size_t to = offset_of(*editing, member(range, "end"), client_.encoding);
      editing->replace(from, to, text);
    }
  } catch (...) {
    done();
    doc.changed = true;
    throw;
  }
  done();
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
  if (!doc.refused.empty())
    throw RpcError{error_code::kRequestFailed, "not analysed: " + doc.refused};
  if (doc.changed || doc.analysis == nullptr) analyse(uri, doc);
  if (doc.analysis == nullptr) throw RpcError{error_code::kInternalError, "no analysis"};
  doc.used = ++clock_;
  return *doc.analysis;
}

// An analysis made again after it was dropped is not published again: its
// diagnostics were.
void LanguageServer::analyse(const std::string& uri, Document& doc) {
  if (doc.refused.empty()) {
    doc.analysis =
        std::make_unique<Analysis>(uri, doc.text, client_.encoding, limits_, settings_.warnings);
    doc.used = ++clock_;
    keep_within_bounds(doc);
  } else {
    doc.analysis.reset();
  }
  if (doc.changed) doc.to_publish = true;
  doc.changed = false;
}

// Analyses not yet published are kept, as is the one just made.
void LanguageServer::keep_within_bounds(const Document& keep) {
  std::uint64_t held = 0;
  for (const auto& [uri, d] : documents_) {
    held += d.text.capacity() + (d.analysis != nullptr ? d.analysis->bytes_held() : 0);
  }
  while (held > bounds_.all_documents_bytes) {
    Document* oldest = nullptr;
    for (auto& [uri, d] : documents_) {
      if (&d == &keep || d.analysis == nullptr || d.to_publish) continue;
      if (oldest == nullptr || d.used < oldest->used) oldest = &d;
    }
    if (oldest == nullptr) return;
    held -= oldest->analysis->bytes_held();
    oldest->analysis.reset();
  }
}

void LanguageServer::publish(const std::string& uri, const Document& doc) {
  json diagnostics = json::array();
  if (!doc.refused.empty()) {
    diagnostics.push_back({{"range", to_json(Range{})},
                           {"severity", static_cast<int>(Severity::warning)},
                           {"source", "macro_30"},
                           {"message", "not analysed: " + doc.refused}});
  } else if (doc.analysis != nullptr) {
    diagnostics = doc.analysis->diagnostics();
    if (!client_.related_information) fold_related_information(diagnostics);
  }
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
    if (doc.to_publish && (doc.analysis != nullptr || !doc.refused.empty())) {
      publish(uri, doc);
      doc.to_publish = false;
    }
  }
}

}  // namespace m30::lsp
