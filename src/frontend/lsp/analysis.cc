#include "analysis.h"

#include <new>

#include "lsp_diagnostic.h"
#include "memory_source.h"
#include "output_text.h"
#include "warning_finder.h"

namespace m30::lsp {

// The pass's events, turned into the analysis's records as they come.
class Analysis::Recorder final : public PassOutput {
 public:
  Recorder(Analysis& a, const Limits& limits)
      : PassOutput(true), a_(a), place_{a.map_, a.uri_}, limits_(limits) {}

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    long line_no = at.line.line_no;
    warnings_.instruction_line(at, mnemonic, operand, [this](const Warning& w) { warn(w); });
    if (depth_ == 0) {
      set_role(line_no, LineRole::instruction, 0);
    } else {
      keep_line(instruction_line_text(mnemonic, operand));
    }
  }

  void label_line(const Origin& at, std::string_view placed, std::string_view) override {
    long line_no = at.line.line_no;
    if (depth_ == 0) {
      set_role(line_no, LineRole::label, 0);
    } else {
      keep_line(label_line_text(placed));
    }
  }

  void diagnostic(const Diagnostic& d) override {
    a_.diagnostics_.push_back(diagnostic_to_lsp(d, *tables(), place_));
  }

  void end_of_source(const SourceEnd& end) override {
    std::string_view open = end.open != nullptr && tables() != nullptr
                                ? macro_name(*tables(), *end.open)
                                : std::string_view();
    warnings_.end_of_source(end, open, [this](const Warning& w) { warn(w); });
  }

  void source_line(const Origin& at, std::string_view text) override {
    a_.map_.add_pass_line(text);
    a_.facts_.emplace_back();
    warnings_.source_line(at, text, [this](const Warning& w) { warn(w); });
  }

  void definition_header(const Origin& at, const MNT& macro) override {
    set_role(at.line.line_no, LineRole::header, macro.index);
  }

  void definition_line(const Origin& at, const MNT& macro, const macro_def_table&,
                       NodeIndex) override {
    set_role(at.line.line_no, LineRole::body, macro.index);
  }

  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    long call_line = at.line.line_no;
    const MNT& macro = *frame.macro;
    depth_ = at.depth + 1;
    if (depth_ != 1) return;
    set_role(call_line, LineRole::call, macro.index);
    if (a_.expansion_text_.size() >= kExpansionBytesKept) return;
    a_.expansions_.push_back(Expansion{.call_line = call_line,
                                       .begin = a_.expansion_text_.size(),
                                       .end = a_.expansion_text_.size()});
    if (LineFacts* f = facts(call_line)) {
      f->expansion = static_cast<std::uint32_t>(a_.expansions_.size());
    }
    keeping_ = true;
  }

  void expansion_end(const Origin& at, const CallFrame&) override {
    depth_ = at.depth - 1;
    if (at.depth == 1) keeping_ = false;
  }

  // The stop ends the analysis; the command line's bounds are the defaults.
  void stopped(const FatalStop& stop) {
    a_.diagnostics_.push_back(fatal_to_lsp(stop, place_, limits_, Limits{}));
  }

 private:
  LineFacts* facts(long line_no) {
    if (line_no < 1 || line_no > static_cast<long>(a_.facts_.size())) return nullptr;
    return &a_.facts_[static_cast<std::size_t>(line_no - 1)];
  }

  // The first event of a line tells what it is: a call's own lines come
  // after its expansion began.
  void set_role(long line_no, LineRole role, std::uint32_t macro) {
    LineFacts* f = facts(line_no);
    if (f == nullptr || f->role != LineRole::other) return;
    f->role = role;
    f->macro = macro;
  }

  void keep_line(std::string_view line) {
    if (!keeping_) return;
    Expansion& e = a_.expansions_.back();
    if (e.lines >= kExpansionLinesKept || a_.expansion_text_.size() >= kExpansionBytesKept) {
      e.cut = true;
      return;
    }
    if (e.lines > 0) a_.expansion_text_.push_back('\n');
    a_.expansion_text_.append(line);
    e.end = a_.expansion_text_.size();
    ++e.lines;
  }

  void warn(const Warning& w) { a_.diagnostics_.push_back(warning_to_lsp(w, place_)); }

  Analysis& a_;
  DiagnosticPlace place_;
  Limits limits_;
  WarningFinder warnings_;
  int depth_ = 0;
  bool keeping_ = false;  // lines go to the last expansion
};

Analysis::Analysis(std::string uri, std::string text, PositionEncoding encoding,
                   const Limits& limits)
    : uri_(std::move(uri)), document_(std::move(text)), map_(document_, encoding) {
  recorder_ = std::make_unique<Recorder>(*this, limits);
  // Out of memory for the state itself fails the analysis as a whole.
  state_ = std::make_unique<MacroState>(*recorder_, PassOptions{.limits = limits});
  try {
    MemorySource source(document_.text());
    macro_process(*state_, source);
  } catch (const FatalStop& stop) {
    recorder_->stopped(stop);
  } catch (const std::bad_alloc&) {
    recorder_->stopped(FatalStop{FatalKind::memory});
  }
}

Analysis::~Analysis() = default;

LineFacts Analysis::facts(long n) const {
  if (n < 1 || n > static_cast<long>(facts_.size())) return {};
  return facts_[static_cast<std::size_t>(n - 1)];
}

std::string_view Analysis::expansion_text(const Expansion& e) const {
  return std::string_view(expansion_text_).substr(e.begin, e.end - e.begin);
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
