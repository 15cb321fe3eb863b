#include "lsp_diagnostic.h"

#include "diagnostic_text.h"
#include "tokenizer.h"

namespace m30::lsp {

namespace {

constexpr std::string_view kSource = "macro_30";

json make(Severity severity, const Range& range, std::string message) {
  return {{"range", to_json(range)},
          {"severity", static_cast<int>(severity)},
          {"source", kSource},
          {"message", std::move(message)}};
}

std::string quoted(std::string_view name) {
  std::string q(1, '\'');
  q.append(name).push_back('\'');
  return q;
}

// Token `index` (from 0) of pass line n as the pass splits it, or with
// to_end from it to the end of the line; the whole line when it has no
// such token.
Range token_of_line(const SourceMap& map, long n, int index, bool to_end) {
  std::string_view text = map.text(n);
  Tokenizer tokens(text);
  for (int i = 0;; ++i) {
    std::string_view token = tokens.next();
    if (token.empty()) break;
    if (i < index) continue;
    auto begin = static_cast<std::size_t>(token.data() - text.data());
    return map.text_range(n, begin, to_end ? text.size() : begin + token.size());
  }
  return map.line_range(n);
}

// Where the call of the frame was made: the first token of the body node
// that made it, or for a call in the source, its token on the source line.
Range call_site(const DiagnosticPlace& place, const CallFrame& frame, const SourceLine& line) {
  if (frame.call_node == kNoNode)
    return place.map.columns_range(line.physical_line, frame.call_token);
  const macro_def_table& node = node_at(place.tables, frame.call_node);
  return place.map.columns_range(place_of(place.tables, node).physical_line,
                                 first_token_of(place.tables, node));
}

json related(const DiagnosticPlace& place, const Range& range, std::string message) {
  return {{"location", location(place.uri, range)}, {"message", std::move(message)}};
}

// The calls in progress, frames depth - 1 (the innermost) down to 0, each at
// the place of its call.
void add_calls(const DiagnosticPlace& place, const ParameterStack& stack, int depth,
               const SourceLine& line, json& chain) {
  for (int level = depth - 1; level >= 0; --level) {
    const CallFrame& frame = stack.frame(level);
    chain.push_back(
        related(place, call_site(place, frame, line),
                "in expansion of macro " + quoted(macro_name(place.tables, *frame.macro))));
  }
}

// Pass line n as an origin's source line.
SourceLine source_line_of(const SourceMap& map, long n) {
  const PassLine* p = map.line(n);
  if (p == nullptr) return {.line_no = n};
  return {.line_no = n,
          .physical_line = static_cast<long>(p->document_line) + 1,
          .first_column = p->first_column};
}

}  // namespace

json diagnostic_to_lsp(const Diagnostic& d, const DiagnosticPlace& place) {
  const Origin& at = d.at;
  Range range;
  if (at.replayed()) {
    range = call_site(place, call_at(at, 0), at.line);
  } else if (at.token.begin < at.token.end) {
    range = place.map.columns_range(at.line.physical_line, at.token);
  } else {
    range = place.map.line_range(at.line.line_no);
  }
  json out = make(Severity::error, range, diagnostic_text(d));
  out["code"] = number_of(d.kind);
  if (at.replayed()) {
    const macro_def_table& node = node_at(place.tables, at.node);
    const MNT& innermost = *call_at(at, at.depth - 1).macro;
    json chain = json::array();
    chain.push_back(related(place,
                            place.map.columns_range(place_of(place.tables, node).physical_line,
                                                    first_token_of(place.tables, node)),
                            "in the body of macro " + quoted(macro_name(place.tables, innermost))));
    add_calls(place, *at.stack, at.depth, at.line, chain);
    out["relatedInformation"] = std::move(chain);
  }
  return out;
}

json warning_to_lsp(const Warning& w, const DiagnosticPlace& place) {
  Range range;
  switch (w.kind) {
    case WarningKind::line_split:
      // What the read moved to a line of its own.
      range = place.map.line_range(w.line_no + 1);
      break;
    case WarningKind::comment_as_operand:
      range = token_of_line(place.map, w.line_no, 1, true);
      break;
    case WarningKind::definition_open_at_end:
      range = token_of_line(place.map, w.line_no, 1, false);
      break;
    case WarningKind::no_code_line:
      break;
  }
  return make(Severity::warning, range, warning_text(w));
}

json fatal_to_lsp(const FatalStop& stop, const ParameterStack& stack, const DiagnosticPlace& place,
                  const Limits& editor, const Limits& command_line) {
  std::string text =
      stop.kind == FatalKind::memory ? std::string("out of memory") : source_stop_text(stop);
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
  SourceLine line = source_line_of(place.map, stop.line_no);
  bool in_calls = !stack.stack_empty() && stop.kind != FatalKind::memory;
  Range range = in_calls ? call_site(place, stack.frame(0), line)
                         : token_of_line(place.map, stop.line_no, 0, false);
  json out = make(Severity::error, range, std::move(text));
  if (in_calls) {
    json chain = json::array();
    add_calls(place, stack, stack.depth(), line, chain);
    out["relatedInformation"] = std::move(chain);
  }
  return out;
}

}  // namespace m30::lsp
