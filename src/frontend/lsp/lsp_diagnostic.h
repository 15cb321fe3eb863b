// A diagnostic, a warning or a fatal stop of the pass as an LSP Diagnostic:
// the command line's sentence as the message, its number as the code, and
// for one raised while a call is expanded the body line inside the
// definition as related information. Each takes the event as the pass hands
// it over, so that where the event will carry columns the range can narrow
// from the line to the token here alone.
#pragma once

#include <string>

#include "error_30.h"
#include "fatal.h"
#include "macro_30.h"
#include "protocol.h"
#include "source_map.h"
#include "warning.h"

namespace m30::lsp {

// What the diagnostics of one document need to name places.
struct DiagnosticPlace {
  const SourceMap& map;
  const std::string& uri;
};

json diagnostic_to_lsp(const Diagnostic& d, const Tables& tables, const DiagnosticPlace& place);
json warning_to_lsp(const Warning& w, const DiagnosticPlace& place);
// A fatal stop ends the analysis where the pass stood. A runaway expansion
// stopped by the server's own bound (editor) says so, and names the bound
// the command line would apply (command_line).
json fatal_to_lsp(const FatalStop& stop, const DiagnosticPlace& place, const Limits& editor,
                  const Limits& command_line);

}  // namespace m30::lsp
