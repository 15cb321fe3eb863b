#include "lsp_diagnostic.h"

#include "diagnostic_text.h"

namespace m30::lsp {

namespace {

constexpr std::string_view kSource = "macro_30";

// The sentence of a command-line line "FILE:LINE: KIND: TEXT\n...", made
// with an empty FILE: what follows the first ": KIND: " up to the line end.
std::string sentence(const std::string& line, std::string_view kind) {
  std::string marker = ": " + std::string(kind) + ": ";
  std::size_t at = line.find(marker);
  std::size_t from = at == std::string::npos ? 0 : at + marker.size();
  std::size_t end = line.find('\n', from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

json make(Severity severity, const Range& range, std::string message) {
  return {{"range", to_json(range)},
          {"severity", static_cast<int>(severity)},
          {"source", kSource},
          {"message", std::move(message)}};
}

}  // namespace

json diagnostic_to_lsp(const Diagnostic& d, const Tables& tables, const DiagnosticPlace& place) {
  std::string text = sentence(diagnostic_line("", d, tables), "error");
  // The number ends the command line's sentence as " [N]"; here it is the code.
  std::string number = " [" + std::to_string(number_of(d.kind)) + "]";
  if (text.ends_with(number)) text.resize(text.size() - number.size());
  json out = make(Severity::error, place.map.line_range(d.at.line.line_no), std::move(text));
  out["code"] = number_of(d.kind);
  if (d.at.replayed()) {
    long body_line = static_cast<long>(node_at(tables, d.at.node).line_no);
    std::string_view expanding = macro_name(tables, *call_at(d.at, d.at.depth - 1).macro);
    out["relatedInformation"] =
        json::array({{{"location", location(place.uri, place.map.line_range(body_line))},
                      {"message", "in expansion of macro '" + std::string(expanding) + "'"}}});
  }
  return out;
}

json warning_to_lsp(const Warning& w, const DiagnosticPlace& place) {
  long line = w.kind == WarningKind::no_code_line ? 0 : w.line_no;
  return make(Severity::warning, place.map.line_range(line),
              sentence(warning_line("", w), "warning"));
}

json fatal_to_lsp(const FatalStop& stop, const DiagnosticPlace& place, const Limits& editor,
                  const Limits& command_line) {
  std::string line = fatal_line("", stop);
  std::string text = line.find(": error: ") != std::string::npos ? sentence(line, "error")
                                                                 : line.substr(0, line.find('\n'));
  if (stop.kind == FatalKind::expansion_too_large) {
    std::uint64_t ours =
        stop.bound == Bound::nodes_taken ? editor.max_nodes_taken : editor.max_output_bytes;
    std::uint64_t theirs = stop.bound == Bound::nodes_taken ? command_line.max_nodes_taken
                                                            : command_line.max_output_bytes;
    if (stop.limit == ours && ours < theirs) {
      text +=
          " (the language server's bound; the command line allows " + std::to_string(theirs) + ")";
    }
  }
  text += "; the analysis stopped here";
  return make(Severity::error, place.map.line_range(stop.line_no), std::move(text));
}

}  // namespace m30::lsp
