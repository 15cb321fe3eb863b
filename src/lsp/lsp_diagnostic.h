// A diagnostic, a warning or a fatal stop of the pass as an LSP Diagnostic:
// the command line's sentence as the message, made from the event's data,
// its number as the code (a warning's name, "-Wname"; a fatal stop's number,
// 17 to 19), the range at the token the event names and, for
// one raised while calls are expanded, the chain of those calls as related
// information. Each is made while the event is handed over, when the origin
// it carries can still be read.
#pragma once

#include <string>

#include "error_30.h"
#include "fatal.h"
#include "macro_30.h"
#include "protocol.h"
#include "source_map.h"
#include "diagnostics/warning.h"

namespace m30::lsp {

// What the diagnostics of one document need to name places.
struct DiagnosticPlace {
  const SourceMap& map;
  const std::string& uri;
  const Tables& tables;
};

// The range at an error raised on an origin: its token on its source line,
// or for a line replayed from a body, the outermost call on the source line
// (where the command line places it too). The related information: for a
// replayed line, the body line itself, then one entry per call, innermost
// first, each at the call that started it: a body line for the inner ones,
// the source line for the outermost.
json diagnostic_to_lsp(const Diagnostic& d, const DiagnosticPlace& place);
json warning_to_lsp(const Warning& w, const DiagnosticPlace& place);
// A fatal stop ends the analysis where the pass stood, inside the calls
// still on the stack, whose chain follows the command line's note at the
// body line that made the stop. A runaway expansion stopped by the server's own bound
// (editor) says so, and names the bound the command line would apply
// (command_line).
json fatal_to_lsp(const FatalStop& stop, const ParameterStack& stack, const DiagnosticPlace& place,
                  const Limits& editor, const Limits& command_line);

}  // namespace m30::lsp
