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

// The range of an event raised on an origin: its token on its source line
// (the whole line when it names none), or for a line replayed from a body,
// the outermost call on the source line; and for a replayed line the chain
// of related information, the body line itself first, then each call.
Range origin_range(const DiagnosticPlace& place, const Origin& at) {
  if (at.replayed() && at.depth > 0) return call_site(place, call_at(at, 0), at.line);
  if (at.replayed()) {
    // A body line told of once the source has ended, outside any call.
    const macro_def_table& node = node_at(place.tables, at.node);
    return place.map.columns_range(place_of(place.tables, node).physical_line,
                                   first_token_of(place.tables, node));
  }
  if (at.token.begin < at.token.end)
    return place.map.columns_range(at.line.physical_line, at.token);
  return place.map.line_range(at.line.line_no);
}

void add_origin_chain(const DiagnosticPlace& place, const Origin& at, json& out) {
  if (!at.replayed() || at.depth < 1) return;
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

}  // namespace

json diagnostic_to_lsp(const Diagnostic& d, const DiagnosticPlace& place) {
  json out = make(Severity::error, origin_range(place, d.at), diagnostic_text(d));
  out["code"] = number_of(d.kind);
  add_origin_chain(place, d.at, out);
  return out;
}

json warning_to_lsp(const Warning& w, const DiagnosticPlace& place) {
  // No ".code" line is the source's as a whole: its start.
  Range range = w.kind == WarningKind::missing_code ? Range{} : origin_range(place, w.at);
  json out = make(Severity::warning, range, warning_text(w));
  out["code"] = "-W" + std::string(warning_name(w.kind));
  if (w.kind != WarningKind::missing_code) add_origin_chain(place, w.at, out);
  return out;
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
  const SourceLine& line = stop.at.line;
  bool in_calls = !stack.stack_empty() && stop.kind != FatalKind::memory;
  Range range = in_calls ? call_site(place, stack.frame(0), line)
                         : token_of_line(place.map, line.line_no, 0, false);
  json out = make(Severity::error, range, std::move(text));
  if (int number = number_of(stop.kind); number != 0) out["code"] = number;
  if (in_calls) {
    json chain = json::array();
    // The command line's note first: the body line that made the stop.
    std::vector<Message> messages = fatal_messages(stop, &place.tables);
    for (std::size_t i = 1; i < messages.size(); ++i) {
      const Message& m = messages[i];
      chain.push_back(related(place, place.map.columns_range(m.place.line, m.place.token), m.text));
    }
    add_calls(place, stack, stack.depth(), line, chain);
    out["relatedInformation"] = std::move(chain);
  }
  return out;
}

}  // namespace m30::lsp
