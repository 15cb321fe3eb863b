// The language server's side of the conversation: each message body the
// client sends goes in, the responses and notifications come out through
// send, in the order the protocol wants. It keeps the open documents and
// their last finished analyses, and knows nothing of streams or framing
// (server_loop.h).
//
// Lifecycle: before "initialize" every request is answered
// ServerNotInitialized and notifications are dropped; after "shutdown"
// every request is InvalidRequest; "exit" ends it at any time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "analysis.h"
#include "client_settings.h"
#include "protocol.h"

namespace m30::lsp {

class LanguageServer {
 public:
  using Send = std::function<void(const json&)>;

  explicit LanguageServer(Send send, const Limits& limits = kEditorLimits);
  ~LanguageServer();

  // One message body from the client. A body that is no JSON is answered
  // with ParseError, one that is no request or notification with
  // InvalidRequest, both with a null id.
  void receive(std::string_view body);
  // A header block the framing could not read, answered as a ParseError.
  void framing_error(const std::string& why);
  // No more input is waiting: the documents changed since the last call are
  // analysed, and their diagnostics published. Changes that arrive together
  // are analysed once, for the last of them.
  void idle();

  bool exited() const { return phase_ == Phase::exited; }
  // 0 after "shutdown" and "exit"; 1 for "exit" without "shutdown" or while
  // still serving (the input ended).
  int exit_status() const;

 private:
  enum class Phase { uninitialized, serving, shut_down, exited };
  struct Document;

  json handle_request(const std::string& method, const json& params);
  void handle_notification(const std::string& method, const json& params);
  json initialize(const json& params);
  void did_open(const json& params);
  void did_change(const json& params);
  void did_close(const json& params);
  void did_change_configuration(const json& params);
  // A setting the server could not take, told to the user.
  void show_settings_error(const std::string& why);
  // The document a request names, analysed; InvalidParams when it is not open.
  Analysis& analysed(const json& params);
  void analyse(const std::string& uri, Document& doc);
  void publish(const std::string& uri, const Document& doc);
  void respond_error(const json& id, int code, const std::string& message);

  Send send_;
  Limits limits_;
  Phase phase_ = Phase::uninitialized;
  bool shutdown_received_ = false;
  ClientCapabilities client_;
  Settings settings_;
  std::map<std::string, Document, std::less<>> documents_;
};

}  // namespace m30::lsp
