// One analysis of a document: the pass run over its text in memory, as the
// command-line mode runs it, with what its events tell kept for the requests
// that follow: the diagnostics in LSP form, what each line was (a definition
// header, a body line and its node, a call, an instruction, a label), the
// lines each call expanded to, and the pass's tables.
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
#include "quick_fixes.h"
#include "source_map.h"
#include "warning.h"

namespace m30::lsp {

// The bounds of an analysis: far below the command line's (Limits{}), so that
// a source that runs away while it is typed (a macro that calls itself, calls
// that multiply) stops within some tens of milliseconds, and says so in a
// diagnostic.
inline constexpr Limits kEditorLimits{.max_output_bytes = std::uint64_t{8} << 20,
                                      .max_nodes_taken = std::uint64_t{1} << 20};

// What a line of the pass was, as its events told.
enum class LineRole : std::uint8_t {
  other,        // a comment line, or one the pass did not get to
  instruction,  // a plain line copied to the output (".code" and blank lines too)
  label,        // a program label
  header,       // a definition header
  body,         // a line recorded into a definition (its "mend" too)
  call,         // a call in the source, expanded
};

// An index into Analysis::expansions() plus 1; 0 for none.
using ExpansionRef = std::uint32_t;

struct LineFacts {
  LineRole role = LineRole::other;
  // header and body: the macro being defined; call: the macro called (an
  // index into the macro name table, 0 for none).
  std::uint32_t macro = 0;
  NodeIndex node = kNoNode;    // body: the node recorded from the line
  ExpansionRef expansion = 0;  // call: its expansion
};

// The lines one call expanded to, as aa.yy would hold them (the labels with
// the suffixes they were placed with): the output lines [first_line,
// end_line) of the expansions, in the order the pass made them. A call's
// lines follow one another, since a call made inside an expansion is
// expanded in full before the next line of its caller: they are the lines
// whose chain of calls holds it.
struct Expansion {
  std::uint32_t macro = 0;        // the macro called
  NodeIndex call_node = kNoNode;  // the body node that called it; kNoNode: a call in the source
  long source_line = 0;           // the source line of the outermost call (a pass line)
  std::uint32_t first_line = 0;
  std::uint32_t end_line = 0;
  // For a call node: the calls it made in all (the one kept is the first).
  std::uint32_t calls = 1;
  bool ended = false;  // false when the analysis stopped inside it
};

// The diagnostics an analysis keeps, as the command line's --max-errors: the
// first ones, errors and warnings alike, then one that says how many more
// there were. A fatal stop is kept in any case.
inline constexpr std::size_t kMaxDiagnostics = 100;

class Analysis {
 public:
  // Bytes of expansion lines kept (what a hover shows of a call); the lines
  // past them are counted only.
  static constexpr std::size_t kExpansionBytesKept = std::size_t{1} << 20;

  // The warnings are looked for, and count as errors, as the command line's
  // options say (-W..., -Werror, -Werror=NAME).
  Analysis(std::string uri, std::string text, PositionEncoding encoding,
           const Limits& limits = kEditorLimits, const WarningOptions& warnings = {},
           std::size_t max_diagnostics = kMaxDiagnostics);
  ~Analysis();
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  const std::string& uri() const { return uri_; }
  const DocumentText& document() const { return document_; }
  const SourceMap& map() const { return map_; }
  // The diagnostics, warnings and fatal stop, in the order the pass met them
  // (the first max_diagnostics of them), and the one that tells how many
  // more there were.
  const json& diagnostics() const { return diagnostics_; }

  // The quick fixes of the diagnostics.
  const std::vector<QuickFix>& fixes() const { return fixes_; }

  // The memory the analysis holds, in bytes: its records at their capacity
  // and the pass's tables as bytes_held counts them; each diagnostic and
  // each entry of its related information at kDiagnosticBytes.
  std::uint64_t bytes_held() const { return bytes_held_; }
  // What a diagnostic, or one entry of its related information, is counted
  // as: more than the JSON values of a message and a location take.
  static constexpr std::size_t kDiagnosticBytes = 1 << 10;

  // What pass line n (from 1) was; other for a line never read.
  LineFacts facts(long n) const;

  // The expansion of a call in the source (LineFacts::expansion), or of the
  // first call a body node made (expansion_of_node); null for none.
  const Expansion* expansion(ExpansionRef ref) const;
  const Expansion* expansion_of_node(NodeIndex node) const;
  // Output line i of the expansions, without its line feed; empty past the
  // lines kept (lines_kept()).
  std::string_view output_line(std::uint32_t i) const;
  std::uint32_t lines_kept() const { return static_cast<std::uint32_t>(line_ends_.size()); }

  // The pass's tables as the pass left them: the macros, their bodies and
  // the labels. Lookups update their caches, hence not const.
  Tables& tables();
  // The line of the macro's "mend" node, or 0 while its definition is open
  // at the end.
  long mend_line(const MNT& macro);

 private:
  class Recorder;

  std::uint64_t count_bytes_held() const;

  std::string uri_;
  DocumentText document_;
  SourceMap map_;
  json diagnostics_ = json::array();
  std::vector<QuickFix> fixes_;
  std::vector<LineFacts> facts_;
  std::vector<Expansion> expansions_;
  std::vector<ExpansionRef> node_expansions_;  // by node number
  std::string output_;                         // the lines kept, one after the other
  std::vector<std::uint32_t> line_ends_;       // where each kept line ends in output_
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<MacroState> state_;
  std::uint64_t bytes_held_ = 0;  // as counted once the pass is done
};

}  // namespace m30::lsp
