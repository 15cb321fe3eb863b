// The chain of calls behind a diagnostic, shown where every client sees it.
//
// A diagnostic raised on a line replayed from a body stands at the outermost
// call in the source, with the chain in its related information: the body
// line first, then each call, innermost first. Its twin stands at that body
// line, the chain written into its message ("(in expansion of macro 'B' at
// line 5, ...)"), so that an editor showing the body shows the error too. A
// client that declares no related information support gets the chain folded
// into each message instead.
#pragma once

#include <optional>

#include "protocol.h"

namespace m30::lsp {

// The diagnostic at the body line of one that carries a chain (its first
// related entry is that body line), or none for a diagnostic without one.
std::optional<json> at_body_line(const json& at_call);

// Each diagnostic's related entries appended to its message, one line each
// ("in expansion of macro 'A' at line 35"), those its message names already
// and the call it stands at left out, and its relatedInformation dropped.
void fold_related_information(json& diagnostics);

}  // namespace m30::lsp
