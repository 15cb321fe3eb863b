// One analysis of a document: the pass run over its text in memory, as the
// command-line mode runs it, with everything the pass tells kept for the
// requests that follow: the diagnostics in LSP form, what each line was
// (a definition header, a body line, a call, an instruction, a label), the
// lines each call in the source expanded to, and the pass's tables.
//
// Requests are answered from the last finished analysis; it reads nothing
// but the text it was given and writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document_text.h"
#include "macro_30.h"
#include "protocol.h"
#include "source_map.h"

namespace m30::lsp {

// The bounds of an analysis: far below the command line's (Limits{}), so that
// a source that runs away while it is typed (a macro that calls itself, calls
// that multiply) stops within some tens of milliseconds, and says so in a
// diagnostic.
inline constexpr Limits kEditorLimits{.max_output_bytes = std::uint64_t{8} << 20,
                                      .max_nodes_taken = std::uint64_t{1} << 20};

// What a line of the pass was, as its events told.
enum class LineRole : std::uint8_t {
  other,        // a comment or blank line, or one the pass did not get to
  instruction,  // a plain line copied to the output (".code" too)
  label,        // a program label
  header,       // a definition header
  body,         // a line recorded into a definition (its "mend" too)
  call,         // a call in the source, expanded
};

struct LineFacts {
  LineRole role = LineRole::other;
  // header and body: the macro being defined; call: the macro called (an
  // index into the macro name table, 0 for none).
  std::uint32_t macro = 0;
  // call: its expansion (an index into Analysis::expansions() plus 1), 0 for
  // none kept.
  std::uint32_t expansion = 0;
};

// The lines a call in the source expanded to, as aa.yy would hold them
// (suffixed labels included), without line feeds between them.
struct Expansion {
  long call_line = 0;
  std::size_t begin = 0;  // in Analysis::expansion_text()
  std::size_t end = 0;
  std::uint32_t lines = 0;  // kept
  bool cut = false;         // more lines were made than kept
};

class Analysis {
 public:
  // Lines kept of one call's expansion, and bytes of all of them together.
  static constexpr std::uint32_t kExpansionLinesKept = 64;
  static constexpr std::size_t kExpansionBytesKept = std::size_t{4} << 20;

  Analysis(std::string uri, std::string text, PositionEncoding encoding,
           const Limits& limits = kEditorLimits);
  ~Analysis();
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  const std::string& uri() const { return uri_; }
  const DocumentText& document() const { return document_; }
  const SourceMap& map() const { return map_; }
  // The diagnostics, warnings and fatal stop, in the order the pass met them.
  const json& diagnostics() const { return diagnostics_; }

  // What pass line n (from 1) was; other for a line never read.
  LineFacts facts(long n) const;
  const std::vector<Expansion>& expansions() const { return expansions_; }
  std::string_view expansion_text(const Expansion& e) const;

  // The pass's tables as the pass left them: the macros, their bodies and
  // the labels. Lookups update their caches, hence not const.
  Tables& tables();
  // The line of the macro's "mend" node, or 0 while its definition is open
  // at the end.
  long mend_line(const MNT& macro);

 private:
  class Recorder;

  std::string uri_;
  DocumentText document_;
  SourceMap map_;
  json diagnostics_ = json::array();
  std::vector<LineFacts> facts_;
  std::vector<Expansion> expansions_;
  std::string expansion_text_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<MacroState> state_;
};

}  // namespace m30::lsp
