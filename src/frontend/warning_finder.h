// Finding the warnings in what the pass hands over, for every front end that
// words them: each event that can show one goes through the finder, which
// hands each warning it finds to its sink, mostly as the pass meets them. The
// finder needs the traced events; it looks only for the warnings it is asked
// for, and a line costs it a few comparisons unless a warning fires.
//
// Some warnings can only be told later than their line: a first token that
// names no macro may name one defined further on (a call written before its
// definition). Such lines before ".code", where the definitions are, wait
// until the definition comes (call_before_definition) or ".code" does
// (unknown_mnemonic); a body line's unknown mnemonic is told at the end of
// the source, when every macro it could name is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "current_line.h"
#include "first_index.h"
#include "pass_output.h"
#include "tables.h"
#include "warning.h"

namespace m30 {

class WarningSink {
 public:
  virtual ~WarningSink() = default;
  virtual void warn(const Warning& w) = 0;
};

// A pass output of its own, plugged in beside the front end's output (a
// PassOutputs, before or after it as the front end needs the warnings
// relative to its own handling of each event); it reads the tables the pass
// attached.
class WarningFinder final : public PassOutput {
 public:
  // Lines whose first token is unknown that wait for ".code" at once; past
  // that, each is told at once. "Did you mean" is looked for in the first
  // kSuggestions warnings that could have one.
  static constexpr std::size_t kMostWaiting = 1000;
  static constexpr std::size_t kSuggestions = 100;

  WarningFinder(WarningSet enabled, WarningSink& sink)
      : PassOutput(true), enabled_(enabled), sink_(sink) {}

  // The line of the file being read, as the pieces have come so far.
  const CurrentLine& line() const { return line_; }

  // Inline, as it runs for every line read.
  void source_line(const Origin& at, std::string_view text, bool cut) override {
    line_.read(at, text, cut);
    if (cut_) tell_cut(at);
    cut_ = cut;
  }
  // The line is kept for what the stop still reads of it.
  void pass_stops(const FatalStop& stop) override { line_.keep_past(stop); }
  // Inline, as it runs for every line of the output: a replayed line holds
  // nothing to find.
  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override {
    if (!at.replayed()) source_instruction(*tables(), at, mnemonic, operand);
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override;
  void diagnostic(const Diagnostic&) override {}
  void dropped_token(const Origin& at, std::string_view token) override;
  void definition_header(const Origin& at, const MNT& macro) override;
  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override;
  // Inline: a call in the source, the most of them, holds nothing to find.
  void expansion_begin(const Origin& at, const CallFrame& frame) override {
    if (at.replayed()) nested_call(*tables(), at, frame);
  }
  void end_of_source(const SourceEnd& end) override;

 private:
  struct Waiting {
    Origin at;
    std::string name;
    std::string text;  // the line's text
    std::string operand;
    long next = -1;  // the next waiting line of the same name
    bool told = false;
  };

  bool on(WarningKind kind) const { return enabled_.has(kind); }
  void tell_cut(const Origin& at);
  void nested_call(const Tables& t, const Origin& at, const CallFrame& frame);
  void source_instruction(const Tables& t, const Origin& at, std::string_view mnemonic,
                          std::string_view operand);
  void unknown(const Tables& t, const Origin& at, std::string_view mnemonic,
               std::string_view operand, std::string_view text);
  void tell_waiting(const Tables& t);
  std::string_view suggestion(const Tables& t, std::string_view name);

  WarningSet enabled_;
  WarningSink& sink_;
  CurrentLine line_;
  bool cut_ = false;   // the piece read last was cut, until the next one shows
  long cut_told_ = 0;  // the line of the file whose cut was told last
  bool code_seen_ = false;

  std::vector<Waiting> waiting_;
  FirstIndex waiting_first_;  // the first waiting line of each name
  std::vector<long> waiting_last_;
  std::size_t suggestions_ = 0;
  std::string suggested_;

  std::vector<std::uint64_t> later_told_;  // body nodes told of, one bit a node
};

// True when the name is one of the machine's mnemonics or ".code", in any
// letter case.
bool is_reserved_word(std::string_view name);

}  // namespace m30
