// A hover's text in the format the client prefers. The hovers are written in
// the little markdown they need: **bold**, `code`, fenced blocks of source
// lines and "---" between parts.
#pragma once

#include <string>
#include <string_view>

namespace m30::lsp {

// The same text for a client that shows plain text: the fences' lines and
// the marks around bold left out, code
// between single quotes, the lines inside a fence as they
// are.
std::string plain_text_of(std::string_view markdown);

}  // namespace m30::lsp
