// Two outputs of one pass: each sees what it would see on its own.

#include "pass_output_pair.h"

#include <gtest/gtest.h>

#include <string>

#include "macro_30.h"
#include "memory_source.h"
#include "tables.h"

namespace m30 {
namespace {

// Writes down every event it is handed, one line each.
class EventLog : public PassOutput {
 public:
  explicit EventLog(bool traced) : PassOutput(traced) {}

  void instruction_line(const Origin& at, std::string_view m, std::string_view o) override {
    add("instruction", at, std::string(m) + " " + std::string(o));
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed) override {
    add("label", at, std::string(placed) + " " + std::string(passed));
  }
  void diagnostic(const Diagnostic& d) override {
    add("diagnostic", d.at, std::to_string(number_of(d.kind)));
  }
  void end_of_source(const SourceEnd& e) override { add("end", {.line = {e.line_no}}, ""); }
  void source_line(const Origin& at, std::string_view text) override {
    add("source", at, std::string(text));
  }
  void definition_header(const Origin& at, const MNT&) override { add("header", at, ""); }
  void definition_line(const Origin& at, const MNT&, const macro_def_table&,
                       NodeIndex number) override {
    add("body", at, std::to_string(number));
  }
  void expansion_begin(const Origin& at, const CallFrame&) override {
    add("begin", at, std::to_string(at.depth + 1));
  }
  void expansion_end(const Origin& at, const CallFrame&) override {
    add("end of", at, std::to_string(at.depth));
  }

  std::string log;

 private:
  void add(const char* what, const Origin& at, const std::string& detail) {
    log += std::string(what) + " " + std::to_string(at.line.line_no) + " " + detail + "\n";
  }
};

const char* const kSource =
    "macro INCR X\nLOAD X\nmend INCR\nmacro TWICE X\nINCR X\nINCR X\nmend TWICE\n"
    ".code\nL:\nTWICE A\nINCR A B\n";

std::string alone(bool traced) {
  EventLog log(traced);
  MacroState state(log);
  MemorySource input(kSource);
  macro_process(state, input);
  return log.log;
}

TEST(PassOutputPair, EachSeesWhatItWouldSeeAlone) {
  for (bool first_traced : {false, true}) {
    for (bool second_traced : {false, true}) {
      EventLog first(first_traced);
      EventLog second(second_traced);
      PassOutputPair pair(first, second);
      EXPECT_EQ(pair.traced(), first_traced || second_traced);
      MacroState state(pair);
      // Both read the pass's tables.
      EXPECT_EQ(first.tables(), &state.tables);
      EXPECT_EQ(second.tables(), &state.tables);
      MemorySource input(kSource);
      macro_process(state, input);
      EXPECT_EQ(first.log, alone(first_traced)) << first_traced << second_traced;
      EXPECT_EQ(second.log, alone(second_traced)) << first_traced << second_traced;
    }
  }
  // The traced events are there to be seen.
  EXPECT_NE(alone(true).find("begin 10 2\n"), std::string::npos);
  EXPECT_EQ(alone(false).find("begin"), std::string::npos);
}

}  // namespace
}  // namespace m30
