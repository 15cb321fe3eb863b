// Places in a document as the client counts them, without the protocol's
// JSON: what the features' analyses hand to the protocol side.
#pragma once

#include <cstddef>

namespace m30::lsp {

// A place in a document: a line (from 0) and a character in the position
// encoding agreed on at initialize.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;
};

struct Range {
  Position start;
  Position end;
};

}  // namespace m30::lsp
