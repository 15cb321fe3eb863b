// Outputs of one pass side by side: each sees what it would see on its own,
// event by event in the order given.

#include "pass_outputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macro_30.h"
#include "memory_source.h"
#include "tables.h"

namespace m30 {
namespace {

// Writes down every event it is handed, one line each.
class EventLog : public PassOutput {
 public:
  // shared: where every output of a fan-out writes down, by name, the
  // events in the order it was handed them.
  explicit EventLog(bool traced, std::string* shared = nullptr, char name = ' ')
      : PassOutput(traced), shared_(shared), name_(name) {}

  void instruction_line(const Origin& at, std::string_view m, std::string_view o) override {
    add("instruction", at, std::string(m) + " " + std::string(o));
  }
  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override {
    add("label", at, std::string(placed) + " " + std::string(passed) + " " + std::to_string(entry));
  }
  void diagnostic(const Diagnostic& d) override {
    add("diagnostic", d.at, std::to_string(number_of(d.kind)));
  }
  void end_of_source(const SourceEnd& e) override { add("end", {.line = {e.line_no}}, ""); }
  void source_line(const Origin& at, std::string_view text, bool cut) override {
    add("source", at, std::string(text) + (cut ? " cut" : ""));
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
    if (shared_ != nullptr) shared_->push_back(name_);
  }

  std::string* shared_;
  char name_;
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

// Runs the pass over three logs, each traced or not as the bits of traced
// say, through the fan-out that make(a, b, c) builds, and checks that each
// saw what it sees alone, and every event reached those that take it, in
// order, before the next event.
template <class Make>
void check_fan_out(Make make) {
  for (int traced = 0; traced < 8; ++traced) {
    bool a_traced = (traced & 1) != 0;
    bool b_traced = (traced & 2) != 0;
    bool c_traced = (traced & 4) != 0;
    std::string order;
    EventLog a(a_traced, &order, 'a');
    EventLog b(b_traced, &order, 'b');
    EventLog c(c_traced, &order, 'c');
    auto all = make(a, b, c);
    EXPECT_EQ(all->traced(), a_traced || b_traced || c_traced);
    MacroState state(*all);
    // Each reads the pass's tables.
    EXPECT_EQ(a.tables(), &state.tables);
    EXPECT_EQ(c.tables(), &state.tables);
    MemorySource input(kSource);
    macro_process(state, input);
    EXPECT_EQ(a.log, alone(a_traced)) << traced;
    EXPECT_EQ(b.log, alone(b_traced)) << traced;
    EXPECT_EQ(c.log, alone(c_traced)) << traced;
    // An event is "abc" when every log takes it, else the traced ones.
    std::string traced_ones =
        std::string(a_traced ? "a" : "") + (b_traced ? "b" : "") + (c_traced ? "c" : "");
    for (std::size_t at = 0; at < order.size();) {
      std::size_t n = order.compare(at, 3, "abc") == 0 ? 3 : traced_ones.size();
      ASSERT_TRUE(n != 0 && order.compare(at, n, n == 3 ? "abc" : traced_ones) == 0)
          << traced << " " << order.substr(at, 12);
      at += n;
    }
  }
}

TEST(PassOutputs, EachSeesWhatItWouldSeeAloneInTheOrderGiven) {
  check_fan_out([](EventLog& a, EventLog& b, EventLog& c) {
    return std::make_unique<PassOutputs<EventLog, EventLog, EventLog, EventLog>>(&a, nullptr, &b,
                                                                                 &c);
  });
  // As a driver joins front ends: by their base.
  check_fan_out([](EventLog& a, EventLog& b, EventLog& c) {
    return std::make_unique<PassOutputs<PassOutput, PassOutput, PassOutput>>(&a, &b, &c);
  });
  // The traced events are there to be seen.
  EXPECT_NE(alone(true).find("begin 10 2\n"), std::string::npos);
  EXPECT_EQ(alone(false).find("begin"), std::string::npos);
}

}  // namespace
}  // namespace m30
