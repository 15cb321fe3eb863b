#include "command_line_output.h"

#include "diagnostic_text.h"
#include "tables.h"

namespace m30 {

void CommandLineOutput::instruction_line(const Origin& at, std::string_view mnemonic,
                                         std::string_view operand) {
  TextOutput::instruction_line(at, mnemonic, operand);
  if (warnings_) {
    warnings_found_.instruction_line(at, mnemonic, operand, [this](const Warning& w) { warn(w); });
  }
}

void CommandLineOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  ++errors_;
  if (max_errors_ != 0 && errors_ > max_errors_) return;
  print(diagnostic_line(file_, d, *tables()));
}

void CommandLineOutput::source_line(const Origin& at, std::string_view text) {
  warnings_found_.source_line(at, text, [this](const Warning& w) { warn(w); });
}

void CommandLineOutput::end_of_source(const SourceEnd& end) {
  std::string_view open_macro = end.open != nullptr && tables() != nullptr
                                    ? macro_name(*tables(), *end.open)
                                    : std::string_view();
  warnings_found_.end_of_source(end, open_macro, [this](const Warning& w) { warn(w); });
}

void CommandLineOutput::note_errors_left_out() {
  if (noted_ || max_errors_ == 0 || errors_ <= max_errors_) return;
  noted_ = true;
  io_.print_error(errors_left_out_line(file_, errors_ - max_errors_, max_errors_));
}

void CommandLineOutput::warn(const Warning& w) {
  if (warnings_) print(warning_line(file_, w));
}

// A line that would pass the bound is the runaway stop instead.
void CommandLineOutput::print(const std::string& line) {
  if (budget_ != nullptr) budget_->count(line.size());
  io_.print_error(line);
}

}  // namespace m30
