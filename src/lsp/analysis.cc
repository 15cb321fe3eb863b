#include "analysis.h"

#include <algorithm>
#include <new>
#include <set>

#include "diagnostic_chain.h"
#include "joined.h"
#include "line_shapes.h"
#include "lsp_diagnostic.h"
#include "memory_source.h"
#include "open_definitions.h"
#include "pass_outputs.h"
#include "tokenizer.h"
#include "warning_finder.h"

namespace m30::lsp {

// The pass's events, turned into the analysis's records as they come.
class Analysis::Recorder final : public PassOutput, public WarningSink {
 public:
  Recorder(Analysis& a, const Limits& limits, const WarningOptions& warnings,
           std::size_t max_diagnostics)
      : PassOutput(true),
        a_(a),
        limits_(limits),
        warning_options_(warnings),
        max_diagnostics_(max_diagnostics),
        warnings_(warnings.enabled, *this),
        outputs_(this, warnings.enabled.any() ? &warnings_ : nullptr) {}

  // What the pass is to be handed: the recorder, then the warning finder.
  PassOutput& output() { return outputs_; }

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    if (!at.replayed()) return set_plain_role(at.line.line_no, LineRole::instruction);
    keep_line(mnemonic, kOperandSeparator, operand);
  }

  void label_line(const Origin& at, std::string_view placed, std::string_view, long) override {
    if (!at.replayed()) return set_plain_role(at.line.line_no, LineRole::label);
    keep_line(placed, kLabelEnd, {});
  }

  // The diagnostics' paths are marked cold and keep_line flattened, so that
  // the lines of an expansion are kept as cheaply as before the diagnostics
  // took more work: a runaway analysis (bench/lsp.sh, the median of 20)
  // took 13.3 to 14.0 ms without either, 12.2 to 12.4 ms with keep_line
  // flattened alone, 11.1 to 11.6 ms with both, as the program before them
  // (11.1 to 11.5 ms), interleaved runs.
  [[gnu::cold]] void diagnostic(const Diagnostic& d) override {
    if (full()) return left_out([&] { return diagnostic_to_lsp(d, place()); });
    json out = diagnostic_to_lsp(d, place());
    long n = d.at.replayed() ? 0 : d.at.line.line_no;
    keep_fixes(fixes_of(d, a_.map_, range_of(out), message_of(out)));
    if (d.kind == DiagnosticKind::nested_definition && n != 0 && open_header_ != 0) {
      return ran_into(d, std::move(out));
    }
    add(std::move(out), n);
  }

  void end_of_source(const SourceEnd&) override {}

  void source_line(const Origin& at, std::string_view text, bool) override {
    a_.map_.add_pass_line(at.line, text);
    a_.facts_.emplace_back();
  }

  void definition_header(const Origin& at, const MNT& macro) override {
    typing_.header(at.line.line_no);
    open_header_ = at.line.line_no;
    open_name_ = at.token.begin < at.token.end
                     ? a_.map_.columns_range(at.line.physical_line, at.token)
                     : a_.map_.line_range(at.line.line_no);
    if (LineFacts* f = facts(at.line.line_no))
      *f = {.role = LineRole::header, .macro = macro.index};
  }

  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override {
    if (node.kind == NodeKind::mend) {
      typing_.closed(a_.diagnostics_);
      open_header_ = 0;
    }
    if (LineFacts* f = facts(at.line.line_no)) {
      *f = {.role = LineRole::body, .macro = macro.index, .node = number};
    }
  }

  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    Expansion e{.macro = frame.macro->index,
                .call_node = frame.call_node,
                .source_line = at.line.line_no,
                .first_line = lines_made_};
    ExpansionRef ref = 0;
    if (frame.call_node == kNoNode) {
      ref = add(e);
      if (LineFacts* f = facts(at.line.line_no)) {
        *f = {.role = LineRole::call, .macro = e.macro, .expansion = ref};
      }
    } else {
      // A body node calls once for every expansion of its macro: the first
      // call is kept, the others counted.
      std::vector<ExpansionRef>& by_node = a_.node_expansions_;
      if (frame.call_node >= by_node.size()) by_node.resize(node_count(*tables()) + 1, 0);
      ExpansionRef& first = by_node[frame.call_node];
      if (first == 0) {
        first = ref = add(e);
      } else {
        ++a_.expansions_[first - 1].calls;
      }
    }
    open_.push_back(ref);
  }

  void expansion_end(const Origin&, const CallFrame&) override {
    if (open_.empty()) return;
    ExpansionRef ref = open_.back();
    open_.pop_back();
    if (ref == 0) return;
    Expansion& e = a_.expansions_[ref - 1];
    e.end_line = lines_made_;
    e.ended = true;
  }

  // The stop ends the analysis, inside the calls still open; the command
  // line's bounds are the defaults.
  void stopped(const FatalStop& stop, const ParameterStack& stack) {
    for (ExpansionRef ref : open_) {
      if (ref != 0) a_.expansions_[ref - 1].end_line = lines_made_;
    }
    add(fatal_to_lsp(stop, stack, place(), limits_, Limits{}), 0, true);
  }

  // After the last event: how many diagnostics were left out, told at the
  // first of them; then all in the order of their lines, as a list of
  // problems reads, those of one line in the order the pass met them.
  void finish() {
    // What still waits for a "mend" that never came, when no warning of
    // the open definition took it: told as it is.
    typing_.closed(a_.diagnostics_);
    if (left_out_ != 0) tell_left_out();
    json& all = a_.diagnostics_;
    std::stable_sort(all.begin(), all.end(), [](const json& x, const json& y) {
      const json& a = x["range"]["start"];
      const json& b = y["range"]["start"];
      return std::pair(a["line"].get<std::size_t>(), a["character"].get<std::size_t>()) <
             std::pair(b["line"].get<std::size_t>(), b["character"].get<std::size_t>());
    });
  }

 private:
  DiagnosticPlace place() const { return {a_.map_, a_.uri_, *tables()}; }

  LineFacts* facts(long line_no) {
    if (line_no < 1 || line_no > static_cast<long>(a_.facts_.size())) return nullptr;
    return &a_.facts_[static_cast<std::size_t>(line_no - 1)];
  }

  // A plain line's role, unless an earlier event of the line told more.
  void set_plain_role(long line_no, LineRole role) {
    LineFacts* f = facts(line_no);
    if (f != nullptr && f->role == LineRole::other) f->role = role;
  }

  ExpansionRef add(const Expansion& e) {
    a_.expansions_.push_back(e);
    return static_cast<ExpansionRef>(a_.expansions_.size());
  }

  // An output line of an expansion, as its three pieces; once the bytes kept
  // are used up, the lines are only counted.
  [[gnu::flatten]] void keep_line(std::string_view first, std::string_view middle,
                                  std::string_view last) {
    std::string& out = a_.output_;
    bool keeping = a_.line_ends_.size() == lines_made_;
    ++lines_made_;
    std::size_t size = first.size() + middle.size() + last.size();
    if (!keeping || out.size() + size > kExpansionBytesKept) return;
    out.append(first).append(middle).append(last);
    a_.line_ends_.push_back(static_cast<std::uint32_t>(out.size()));
  }

  [[gnu::cold]] void warn(const Warning& w) override {
    if (full()) return left_out([&] { return warning_to_lsp(w, place()); });
    json d = warning_to_lsp(w, place());
    if (warning_options_.is_error(w.kind)) d["severity"] = static_cast<int>(Severity::error);
    long n = w.at.replayed() ? 0 : w.at.line.line_no;
    bool of_a_call =
        w.kind == WarningKind::unknown_mnemonic || w.kind == WarningKind::dropped_token;
    if (of_a_call && n != 0 && typing_.caused(first_word(n))) return;
    if (w.kind == WarningKind::open_definition) d = typing_.open_at_end(std::move(d));
    keep_fixes(fixes_of(w, a_.map_, range_of(d), message_of(d)));
    add(std::move(d), n);
  }

  // A header inside an open definition: most likely the "mend" of the
  // definition is still to be written. Told at the open header, with the
  // fix, as well as where the pass found it.
  [[gnu::cold]] void ran_into(const Diagnostic& d, json out) {
    std::vector<std::string_view> words = words_of(d.at.line.line_no);
    std::string_view next = words.size() > 1 ? words[1] : std::string_view();
    std::string line_no = std::to_string(d.at.line.physical_line);
    std::string text = joined({"definition of '", d.macro, "' has no 'mend ", d.macro,
                               "' before the header at line ", line_no,
                               ", which goes into its body with every line up to the next "
                               "'mend'"});
    json at_header = {{"range", to_json(open_name_)},
                      {"severity", static_cast<int>(Severity::error)},
                      {"source", "macro_30"},
                      {"message", text},
                      {"code", number_of(d.kind)}};
    a_.fixes_.push_back(add_mend_before(a_.map_, d.at.line.line_no, d.macro, open_name_, text));
    a_.fixes_.push_back(
        add_mend_before(a_.map_, d.at.line.line_no, d.macro, range_of(out), message_of(out)));
    typing_.ran_into(next, a_.diagnostics_);
    a_.diagnostics_.push_back(std::move(at_header));
    add(std::move(out), 0);
  }

  std::vector<std::string_view> words_of(long n) const {
    std::vector<std::string_view> words;
    Tokenizer tokens(a_.map_.text(n));
    for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) words.push_back(t);
    return words;
  }

  std::string_view first_word(long n) const {
    Tokenizer tokens(a_.map_.text(n));
    return tokens.next();
  }

  static Range range_of(const json& d) {
    const json& r = d["range"];
    return {{r["start"]["line"].get<std::size_t>(), r["start"]["character"].get<std::size_t>()},
            {r["end"]["line"].get<std::size_t>(), r["end"]["character"].get<std::size_t>()}};
  }

  static std::string message_of(const json& d) { return d["message"].get<std::string>(); }

  void keep_fixes(std::vector<QuickFix> fixes) {
    for (QuickFix& f : fixes) a_.fixes_.push_back(std::move(f));
  }

  void tell_left_out() {
    std::string text = std::to_string(left_out_);
    text.append(left_out_ == 1 ? " more error or warning" : " more errors and warnings");
    text.append(" not shown, from here on (the language server shows the first ")
        .append(std::to_string(max_diagnostics_))
        .append(")");
    a_.diagnostics_.push_back({{"range", std::move(first_left_out_)},
                               {"severity", 3},
                               {"source", "macro_30"},
                               {"message", std::move(text)}});
  }

  // A diagnostic of pass line n (0: a replayed line), and its twin at the
  // body line that raised it: once for each body line and message, however
  // many calls replay the line. Those of an open definition's lines wait
  // for its "mend".
  // Past the bound, only counted; a fatal stop (always) is kept in any case.
  [[gnu::cold]] void add(json d, long n, bool always = false) {
    if (!always && full()) return left_out([&] { return std::move(d); });
    std::optional<json> twin = at_body_line(d);
    if (twin) {
      std::string key = (*twin)["range"].dump() + d["message"].get<std::string>();
      if (!body_lines_told_.insert(std::move(key)).second) twin.reset();
    }
    typing_.add(std::move(d), n, a_.diagnostics_);
    if (twin && !always && full()) return left_out([&] { return std::move(*twin); });
    if (twin) a_.diagnostics_.push_back(std::move(*twin));
  }

  // The analysis keeps its first max_diagnostics_ diagnostics, those that
  // wait for a "mend" counted with them.
  bool full() const { return a_.diagnostics_.size() + typing_.waiting() >= max_diagnostics_; }

  // One left out: counted, the first made for its range.
  template <class Make>
  void left_out(Make make) {
    if (left_out_++ == 0) first_left_out_ = make()["range"];
  }

  Analysis& a_;
  Limits limits_;
  WarningOptions warning_options_;  // which warnings count as errors
  std::size_t max_diagnostics_;
  std::size_t kept_ = 0;        // diagnostics and warnings kept
  std::uint64_t left_out_ = 0;  // and left out
  json first_left_out_;         // the range of the first left out
  WarningFinder warnings_;
  PassOutputs<Recorder, WarningFinder> outputs_;
  std::vector<ExpansionRef> open_;         // the calls in progress, outermost first (0: not kept)
  std::uint32_t lines_made_ = 0;           // output lines of expansions so far
  std::set<std::string> body_lines_told_;  // the twins' ranges and messages
  OpenDefinitions typing_;
  long open_header_ = 0;  // the pass line of the open definition's header, 0 for none
  Range open_name_;       // and the range of its name
};

Analysis::Analysis(std::string uri, std::string text, PositionEncoding encoding,
                   const Limits& limits, const WarningOptions& warnings,
                   std::size_t max_diagnostics)
    : uri_(std::move(uri)), document_(std::move(text)), map_(document_, encoding) {
  recorder_ = std::make_unique<Recorder>(*this, limits, warnings, max_diagnostics);
  // Out of memory for the state itself fails the analysis as a whole.
  state_ = std::make_unique<MacroState>(recorder_->output(), PassOptions{.limits = limits});
  try {
    MemorySource source(document_.text());
    macro_process(*state_, source);
  } catch (const FatalStop& stop) {
    recorder_->stopped(stop, state_->stack);
  } catch (const std::bad_alloc&) {
    recorder_->stopped(FatalStop{FatalKind::memory}, state_->stack);
  }
  recorder_->finish();
  bytes_held_ = count_bytes_held();
}

namespace {

template <class T>
std::uint64_t capacity_bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

}  // namespace

std::uint64_t Analysis::count_bytes_held() const {
  std::uint64_t diagnostics = 0;
  for (const json& d : diagnostics_) {
    auto related = d.find("relatedInformation");
    diagnostics += 1 + (related != d.end() ? related->size() : 0);
  }
  return sizeof(*this) + sizeof(Recorder) + sizeof(MacroState) + uri_.capacity() +
         document_.bytes_held() + map_.bytes_held() + diagnostics * kDiagnosticBytes +
         capacity_bytes(facts_) + capacity_bytes(expansions_) + capacity_bytes(node_expansions_) +
         output_.capacity() + capacity_bytes(line_ends_) + m30::bytes_held(state_->tables);
}

Analysis::~Analysis() = default;

LineFacts Analysis::facts(long n) const {
  if (n < 1 || n > static_cast<long>(facts_.size())) return {};
  return facts_[static_cast<std::size_t>(n - 1)];
}

const Expansion* Analysis::expansion(ExpansionRef ref) const {
  return ref >= 1 && ref <= expansions_.size() ? &expansions_[ref - 1] : nullptr;
}

const Expansion* Analysis::expansion_of_node(NodeIndex node) const {
  return node < node_expansions_.size() ? expansion(node_expansions_[node]) : nullptr;
}

std::string_view Analysis::output_line(std::uint32_t i) const {
  if (i >= line_ends_.size()) return {};
  std::uint32_t begin = i == 0 ? 0 : line_ends_[i - 1];
  return std::string_view(output_).substr(begin, line_ends_[i] - begin);
}

Tables& Analysis::tables() {
  return state_->tables;
}

long Analysis::mend_line(const MNT& macro) {
  const Tables& t = state_->tables;
  for (NodeIndex i = macro.pointer_to_mdt; i != kNoNode; i = next_node(t, i)) {
    const macro_def_table& node = node_at(t, i);
    if (node.kind == NodeKind::mend) return static_cast<long>(node.line_no);
  }
  return 0;
}

}  // namespace m30::lsp
