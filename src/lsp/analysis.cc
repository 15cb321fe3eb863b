#include "analysis.h"

#include <new>

#include "line_shapes.h"
#include "lsp_diagnostic.h"
#include "memory_source.h"
#include "warning_finder.h"

namespace m30::lsp {

// The pass's events, turned into the analysis's records as they come.
class Analysis::Recorder final : public PassOutput, public WarningSink {
 public:
  Recorder(Analysis& a, const Limits& limits, std::size_t max_diagnostics)
      : PassOutput(true),
        a_(a),
        limits_(limits),
        max_diagnostics_(max_diagnostics),
        warnings_(WarningSet::all(), *this) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    warnings_.instruction_line(*tables(), at, mnemonic, operand);
    if (!at.replayed()) return set_plain_role(at.line.line_no, LineRole::instruction);
    keep_line(mnemonic, kOperandSeparator, operand);
  }

  void label_line(const Origin& at, std::string_view placed, std::string_view passed) override {
    warnings_.label_line(*tables(), at, placed, passed);
    if (!at.replayed()) return set_plain_role(at.line.line_no, LineRole::label);
    keep_line(placed, kLabelEnd, {});
  }

  void diagnostic(const Diagnostic& d) override {
    keep([&] { return diagnostic_to_lsp(d, place()); });
  }

  void end_of_source(const SourceEnd& end) override { warnings_.end_of_source(*tables(), end); }

  void source_line(const Origin& at, std::string_view text) override {
    a_.map_.add_pass_line(at.line, text);
    a_.facts_.emplace_back();
    warnings_.source_line(at, text);
  }

  void pass_stops(const FatalStop& stop) override { warnings_.pass_stops(stop); }

  void dropped_token(const Origin& at, std::string_view token) override {
    warnings_.dropped_token(at, token);
  }

  void definition_header(const Origin& at, const MNT& macro) override {
    warnings_.definition_header(*tables(), at, macro);
    if (LineFacts* f = facts(at.line.line_no))
      *f = {.role = LineRole::header, .macro = macro.index};
  }

  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override {
    warnings_.definition_line(*tables(), at, macro, node);
    if (LineFacts* f = facts(at.line.line_no)) {
      *f = {.role = LineRole::body, .macro = macro.index, .node = number};
    }
  }

  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    warnings_.expansion_begin(*tables(), at, frame);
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
      if (frame.call_node >= by_node.size()) by_node.resize(tables()->nodes.size(), 0);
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
    a_.diagnostics_.push_back(fatal_to_lsp(stop, stack, place(), limits_, Limits{}));
  }

  // After the last event: how many diagnostics were left out, told at the
  // first of them.
  void finish() {
    if (left_out_ == 0) return;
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
  void keep_line(std::string_view first, std::string_view middle, std::string_view last) {
    std::string& out = a_.output_;
    bool keeping = a_.line_ends_.size() == lines_made_;
    ++lines_made_;
    std::size_t size = first.size() + middle.size() + last.size();
    if (!keeping || out.size() + size > kExpansionBytesKept) return;
    out.append(first).append(middle).append(last);
    a_.line_ends_.push_back(static_cast<std::uint32_t>(out.size()));
  }

  void warn(const Warning& w) override {
    keep([&] { return warning_to_lsp(w, place()); });
  }

  // A diagnostic made by make, kept while there are fewer than the bound;
  // past it only counted, the first left out made for its range.
  template <class Make>
  void keep(Make make) {
    if (kept_ < max_diagnostics_) {
      a_.diagnostics_.push_back(make());
      ++kept_;
      return;
    }
    if (left_out_++ == 0) first_left_out_ = make()["range"];
  }

  Analysis& a_;
  Limits limits_;
  std::size_t max_diagnostics_;
  std::size_t kept_ = 0;        // diagnostics and warnings kept
  std::uint64_t left_out_ = 0;  // and left out
  json first_left_out_;         // the range of the first left out
  WarningFinder warnings_;
  std::vector<ExpansionRef> open_;  // the calls in progress, outermost first (0: not kept)
  std::uint32_t lines_made_ = 0;    // output lines of expansions so far
};

Analysis::Analysis(std::string uri, std::string text, PositionEncoding encoding,
                   const Limits& limits, std::size_t max_diagnostics)
    : uri_(std::move(uri)), document_(std::move(text)), map_(document_, encoding) {
  recorder_ = std::make_unique<Recorder>(*this, limits, max_diagnostics);
  // Out of memory for the state itself fails the analysis as a whole.
  state_ = std::make_unique<MacroState>(*recorder_, PassOptions{.limits = limits});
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
