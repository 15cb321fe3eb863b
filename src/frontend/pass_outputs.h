// Several outputs of one pass, in a fixed order: every event goes to each in
// turn, a traced event only to those that asked for traced events, as the
// pass would do for each on its own. This is how a front end plugs the
// pieces it shares with others (the warning finder, the line kept for the
// carets) in beside its own output, and how a driver runs several front ends
// over one pass (each's output()). A run with one output uses it directly
// and pays nothing for this.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

#include "pass_output.h"

namespace m30 {

// The outputs' types are given (PassOutput for any), and every event is a
// direct call to each in turn, which the compiler can inline for an output
// of a final class. A front end's own fan-out runs for every line, and the
// calls cost: with a virtual call to each output in a loop, -o FILE over
// 10^6 lines took 12 % longer than the output that called its warning finder
// itself, and takes as long with this; -l and -o, whose driver joins two
// front ends, ran 1 % more instructions through the loop than through
// this. A null output is left out.
template <class... Outputs>
class PassOutputs final : public PassOutput {
 public:
  // It needs what any of its outputs needs (EventNeeds).
  explicit PassOutputs(Outputs*... outputs)
      : PassOutput((EventNeeds{} | ... | needs_of(outputs))), outputs_(outputs...) {}

  void attach(const Tables& tables) override {
    PassOutput::attach(tables);
    each([&](auto& out) { out.attach(tables); });
  }

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    each([&](auto& out) { out.instruction_line(at, mnemonic, operand); });
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override {
    each([&](auto& out) { out.label_line(at, placed, passed, entry); });
  }
  void diagnostic(const Diagnostic& d) override {
    each([&](auto& out) { out.diagnostic(d); });
  }
  void end_of_source(const SourceEnd& end) override {
    each([&](auto& out) { out.end_of_source(end); });
  }

  void source_line(const Origin& at, std::string_view text, bool cut) override {
    each_traced([&](auto& out) { out.source_line(at, text, cut); });
  }
  void pass_stops(const FatalStop& stop) override {
    each_traced([&](auto& out) { out.pass_stops(stop); });
  }
  void dropped_token(const Origin& at, std::string_view token) override {
    each_traced([&](auto& out) { out.dropped_token(at, token); });
  }
  void definition_header(const Origin& at, const MNT& macro) override {
    each_traced([&](auto& out) { out.definition_header(at, macro); });
  }
  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override {
    each_traced([&](auto& out) { out.definition_line(at, macro, node, number); });
  }
  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    each_traced([&](auto& out) { out.expansion_begin(at, frame); });
  }
  void expansion_end(const Origin& at, const CallFrame& frame) override {
    each_traced([&](auto& out) { out.expansion_end(at, frame); });
  }

 private:
  template <class Out>
  static EventNeeds needs_of(const Out* out) {
    return out != nullptr ? out->needs() : EventNeeds{};
  }

  template <class Call>
  void each(Call call) {
    std::apply([&](auto*... out) { ((out != nullptr ? call(*out) : void()), ...); }, outputs_);
  }
  template <class Call>
  void each_traced(Call call) {
    std::apply(
        [&](auto*... out) { ((out != nullptr && out->traced() ? call(*out) : void()), ...); },
        outputs_);
  }

  std::tuple<Outputs*...> outputs_;
};

}  // namespace m30
