// The requests the server answers from an analysis, each in its own file:
// hover.cc, navigation.cc (definition, references), outline.cc (document
// symbols, folding ranges), completion.cc and semantic_tokens.cc. Each takes
// the request's position where it has one and gives the result's JSON as
// the protocol defines it for the method.
#pragma once

#include <vector>

#include "analysis.h"
#include "protocol.h"
#include "source_tokens.h"

namespace m30::lsp {

// The token under a position of the document.
struct Cursor {
  long line = 0;  // the pass line, 0 for none
  std::vector<LineToken> tokens;
  const LineToken* token = nullptr;  // null between tokens or off the text
};
Cursor cursor_at(Analysis& a, const Position& p);

// The range of a token of pass line n in the document.
Range token_range(const Analysis& a, long n, const LineToken& token);

// textDocument/hover: Hover or null.
json hover(Analysis& a, const Position& p);
// textDocument/definition: Location or null.
json definition(Analysis& a, const Position& p);
// textDocument/references: Location[].
json references(Analysis& a, const Position& p, bool include_declaration);
// textDocument/documentSymbol: DocumentSymbol[].
json document_symbols(Analysis& a);
// textDocument/foldingRange: FoldingRange[].
json folding_ranges(Analysis& a);
// textDocument/completion: CompletionItem[]; with snippets, a macro's
// parameters are placeholders to fill in.
json completion(Analysis& a, bool snippets);
// textDocument/semanticTokens/full: SemanticTokens, and the legend the
// server announces for them.
json semantic_tokens(Analysis& a);
json semantic_tokens_legend();

}  // namespace m30::lsp
