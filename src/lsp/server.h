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

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "analysis.h"
#include "client_settings.h"
#include "protocol.h"

namespace m30::lsp {

// What the server keeps for the documents open: their texts, and the last
// finished analysis of each.
struct DocumentBounds {
  // A longer document is not kept or analysed: one diagnostic says so, and
  // a request on it fails, until a change makes it short enough. An
  // analysis holds some 40 bytes a line besides three copies of the text,
  // so that one of a document within both bounds stays below some 100 MB.
  std::size_t document_bytes = std::size_t{16} << 20;
  std::size_t document_lines = std::size_t{1} << 20;
  // The texts and analyses of all open documents together (Analysis::
  // bytes_held). Past it the analyses of the documents used longest ago are
  // dropped, to be made again when a request needs one; a document whose
  // text would pass it with the other texts is not kept, as above.
  std::uint64_t all_documents_bytes = std::uint64_t{256} << 20;
};

class LanguageServer {
 public:
  using Send = std::function<void(const json&)>;

  explicit LanguageServer(Send send, const Limits& limits = kEditorLimits,
                          const DocumentBounds& bounds = {});
  ~LanguageServer();

  // One message body from the client. A body that is no JSON is answered
  // with ParseError, one that is no request or notification with
  // InvalidRequest, both with a null id.
  void receive(std::string_view body);
  // A header block the framing could not read, answered as a ParseError.
  void framing_error(const std::string& why);
  // The step in progress (a message, or publishing) ran out of memory and
  // was dropped: told to the client as an InternalError without an id.
  void out_of_memory();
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
  // The document's text from now on, unless a bound refuses it.
  void take_text(Document& doc, std::string text);
  // Drops analyses of other documents than keep while all of them pass the
  // bound.
  void keep_within_bounds(const Document& keep);
  void publish(const std::string& uri, const Document& doc);
  void respond_error(const json& id, int code, const std::string& message);

  Send send_;
  Limits limits_;
  DocumentBounds bounds_;
  std::uint64_t clock_ = 0;  // counts the uses of analyses
  Phase phase_ = Phase::uninitialized;
  bool shutdown_received_ = false;
  ClientCapabilities client_;
  Settings settings_;
  std::map<std::string, Document, std::less<>> documents_;
};

}  // namespace m30::lsp
