#include "lsp_diagnostic.h"

#include "diagnostic_text.h"
#include "origin_place.h"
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

Range range_of(const DiagnosticPlace& place, const Place& p) {
  return place.map.columns_range(p.line, p.token);
}

json related(const DiagnosticPlace& place, const Range& range, std::string message) {
  return {{"location", location(place.uri, range)}, {"message", std::move(message)}};
}

// The calls in progress, innermost first, each at the place of its call.
void add_calls(const DiagnosticPlace& place, const std::vector<CallPlace>& calls, json& chain) {
  for (const CallPlace& call : calls) {
    chain.push_back(
        related(place, range_of(place, call.place),
                "in expansion of macro " + quoted(macro_name(place.tables, *call.macro))));
  }
}

// An event raised on an origin, placed at the outermost call (Placement),
// its token on its source line (the whole line when it names none); for a
// replayed line inside calls, the chain of related information: the body
// line itself first, then each call.
void place_event(const DiagnosticPlace& place, const Origin& at, json& out) {
  OriginPlace p = origin_place(place.tables, at, Placement::outermost_call);
  bool whole_line = !at.replayed() && at.token.begin >= at.token.end;
  out["range"] =
      to_json(whole_line ? place.map.line_range(at.line.line_no) : range_of(place, p.place));
  if (!at.replayed() || p.calls.empty()) return;
  json chain = json::array();
  chain.push_back(
      related(place, range_of(place, p.body),
              "in the body of macro " + quoted(macro_name(place.tables, *p.calls.front().macro))));
  add_calls(place, p.calls, chain);
  out["relatedInformation"] = std::move(chain);
}

}  // namespace

json diagnostic_to_lsp(const Diagnostic& d, const DiagnosticPlace& place) {
  json out = make(Severity::error, Range{}, diagnostic_text(d));
  place_event(place, d.at, out);
  out["code"] = number_of(d.kind);
  return out;
}

json warning_to_lsp(const Warning& w, const DiagnosticPlace& place) {
  // No ".code" line is the source's as a whole: its start.
  json out = make(Severity::warning, Range{}, warning_text(w));
  if (w.kind != WarningKind::missing_code) place_event(place, w.at, out);
  out["code"] = "-W" + std::string(warning_name(w.kind));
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
  std::vector<CallPlace> calls;
  if (in_calls)
    calls = calls_of(place.tables, {.line = line, .depth = stack.depth(), .stack = &stack});
  Range range = in_calls ? range_of(place, calls.back().place)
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
    add_calls(place, calls, chain);
    out["relatedInformation"] = std::move(chain);
  }
  return out;
}

}  // namespace m30::lsp
