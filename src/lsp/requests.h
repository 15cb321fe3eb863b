// The requests the server answers from an analysis, each in its own file:
// hover.cc, navigation.cc (definition, references), outline.cc (document
// symbols, folding ranges), completion.cc and semantic_tokens.cc. Each takes
// the request's position where it has one and gives the result's JSON as
// the protocol defines it for the method.
#pragma once

#include <string>
#include <string_view>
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
// textDocument/completion: CompletionItem[]. At a line's first word the
// mnemonics, directives and macros (with snippets, a macro's parameters are
// placeholders to fill in); at an operand, the formal parameters of the
// definition around it and the labels; in a comment, nothing. Without a
// position, the first word's.
json completion(Analysis& a, bool snippets, const Position* p);
// textDocument/semanticTokens/full: SemanticTokens, and the legend the
// server announces for them.
json semantic_tokens(Analysis& a);
json semantic_tokens_legend();

// TextEdit[] of a list of edits.
json text_edits(const std::vector<TextEdit>& edits);
// textDocument/codeAction: CodeAction[], the quick fixes of the diagnostics
// on the lines of the range asked about.
json code_actions(Analysis& a, const Range& asked);
// textDocument/documentHighlight: DocumentHighlight[], the place that
// defines the thing written to, the others read.
json document_highlights(Analysis& a, const Position& p);
// textDocument/prepareRename: the range and name to rename, or null.
json prepare_rename(Analysis& a, const Position& p);
// textDocument/inlayHint: InlayHint[] on the lines of the range.
json inlay_hints(Analysis& a, const Range& range);
// textDocument/signatureHelp: SignatureHelp of the call the position is in,
// or null.
json signature_help(Analysis& a, const Position& p);
// The commands of workspace/executeCommand. expandCall: {title, text}, the
// whole expansion of the call at the position (null on no call);
// showOutput: {title, text, errors}, the document's aa.yy, whose text the
// command line would not write when errors is past 0.
inline constexpr std::string_view kExpandCallCommand = "macro_30.expandCall";
inline constexpr std::string_view kShowOutputCommand = "macro_30.showOutput";
const std::vector<std::string>& command_names();
json expand_call(Analysis& a, const Position& p);
json show_output(Analysis& a, const Limits& limits);
// textDocument/rename: a WorkspaceEdit, or null with why in *error.
json rename_edit(Analysis& a, const Position& p, std::string_view new_name, std::string* error);

}  // namespace m30::lsp
