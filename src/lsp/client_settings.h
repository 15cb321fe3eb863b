// What the client told of itself at initialize (its capabilities) and what
// the user set for the server (initializationOptions, then each
// workspace/didChangeConfiguration): how answers are to be shaped, and the
// warnings looked for, as the command line takes them.
#pragma once

#include <string>
#include <vector>

#include "document_text.h"
#include "protocol.h"
#include "warning.h"

namespace m30::lsp {

struct ClientCapabilities {
  PositionEncoding encoding = PositionEncoding::utf16;
  bool snippets = false;
  // publishDiagnostics.relatedInformation; without it the chain of calls is
  // folded into the messages.
  bool related_information = false;
  // hover.contentFormat: markdown unless the client prefers plaintext or
  // names no markdown at all.
  bool markdown_hover = true;
};

ClientCapabilities read_capabilities(const json& initialize_params);

// The settings: {"warnings": ["-Wno-long-line", "-Werror", ...]}, the
// command line's warning options (-W..., -w) in its order; for
// didChangeConfiguration the same object, or under "macro_30" of the
// settings. A settings object without "warnings" leaves them as they were.
struct Settings {
  WarningOptions warnings{};
};

// Reads the settings into *settings; an option that is not a warning option,
// or that the command line refuses, leaves them as they were and is told in
// error.
struct SettingsRead {
  bool warnings_given = false;  // and taken
  std::string error;
};
SettingsRead read_settings(const json& value, Settings* settings);

}  // namespace m30::lsp
