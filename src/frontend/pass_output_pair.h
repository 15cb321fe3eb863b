// Two outputs of one pass: every event goes to the first, then to the second.
// A traced event goes only to those of the two that asked for traced events,
// as the pass would do for each on its own. A run with one output uses it
// directly and pays nothing for this.
#pragma once

#include <string_view>

#include "pass_output.h"

namespace m30 {

class PassOutputPair final : public PassOutput {
 public:
  // Both must outlive the pair.
  PassOutputPair(PassOutput& first, PassOutput& second)
      : PassOutput(first.needs() | second.needs()), first_(first), second_(second) {}

  void attach(const Tables& tables) override {
    PassOutput::attach(tables);
    first_.attach(tables);
    second_.attach(tables);
  }

  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    first_.instruction_line(at, mnemonic, operand);
    second_.instruction_line(at, mnemonic, operand);
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed) override {
    first_.label_line(at, placed, passed);
    second_.label_line(at, placed, passed);
  }
  void diagnostic(const Diagnostic& d) override {
    first_.diagnostic(d);
    second_.diagnostic(d);
  }
  void end_of_source(const SourceEnd& end) override {
    first_.end_of_source(end);
    second_.end_of_source(end);
  }

  void source_line(const Origin& at, std::string_view text) override {
    if (first_.traced()) first_.source_line(at, text);
    if (second_.traced()) second_.source_line(at, text);
  }
  void pass_stops(const FatalStop& stop) override {
    if (first_.traced()) first_.pass_stops(stop);
    if (second_.traced()) second_.pass_stops(stop);
  }
  void dropped_token(const Origin& at, std::string_view token) override {
    if (first_.traced()) first_.dropped_token(at, token);
    if (second_.traced()) second_.dropped_token(at, token);
  }
  void definition_header(const Origin& at, const MNT& macro) override {
    if (first_.traced()) first_.definition_header(at, macro);
    if (second_.traced()) second_.definition_header(at, macro);
  }
  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override {
    if (first_.traced()) first_.definition_line(at, macro, node, number);
    if (second_.traced()) second_.definition_line(at, macro, node, number);
  }
  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    if (first_.traced()) first_.expansion_begin(at, frame);
    if (second_.traced()) second_.expansion_begin(at, frame);
  }
  void expansion_end(const Origin& at, const CallFrame& frame) override {
    if (first_.traced()) first_.expansion_end(at, frame);
    if (second_.traced()) second_.expansion_end(at, frame);
  }

 private:
  PassOutput& first_;
  PassOutput& second_;
};

}  // namespace m30
