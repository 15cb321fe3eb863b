#include "command_line_output.h"

#include "diagnostic_text.h"
#include "tables.h"

namespace m30 {

CommandLineOutput::CommandLineOutput(StandardStreams& io, std::string_view file,
                                     const MessageOptions& options, ReplacementFile* stream,
                                     LineEnd end, OutputBudget* budget)
    : TextOutput(options.style.caret, stream, end),
      io_(io),
      file_(file),
      options_(options),
      finder_(options.warnings.enabled, *this),
      // The finder keeps the line being read for its own warnings: the
      // carets read it there rather than have it read twice for every line
      // (that cost -o FILE 2 % more instructions).
      outputs_(this,
               options.style.caret && !options.warnings.enabled.any() ? &caret_line_ : nullptr,
               options.warnings.enabled.any() ? &finder_ : nullptr),
      budget_(budget) {}

PassOutput& CommandLineOutput::output() {
  if (!options_.style.caret && !options_.warnings.enabled.any()) return *this;
  return outputs_;
}

void CommandLineOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  if (!shows_another_error()) return;
  std::string lines;
  for (const Message& m : diagnostic_messages(d, *tables())) lines += shown(m);
  print(lines);
}

void CommandLineOutput::definition_header(const Origin&, const MNT&) {
  keep_line();
}

void CommandLineOutput::definition_line(const Origin&, const MNT&, const macro_def_table&,
                                        NodeIndex) {
  keep_line();
}

std::string CommandLineOutput::fatal_text(const FatalStop& stop) const {
  std::vector<Message> messages = fatal_messages(stop, tables());
  if (messages.empty()) return fatal_line(file_, stop, tables());
  std::string lines;
  for (const Message& m : messages) lines += shown(m);
  return lines;
}

void CommandLineOutput::note_errors_left_out() {
  long shown = options_.max_errors;
  if (noted_ || shown == 0 || errors_ <= shown) return;
  noted_ = true;
  io_.print_error(errors_left_out_line(file_, errors_ - shown, shown, options_.style));
}

void CommandLineOutput::warn(const Warning& w) {
  if (options_.warnings.as_errors && !failed_) {
    failed_ = true;
    file_buffer.discard();
  }
  if (options_.warnings.as_errors && !shows_another_error()) return;
  std::string lines;
  for (const Message& m : warning_messages(w, *tables(), options_.warnings.as_errors)) {
    lines += shown(m);
  }
  print(lines);
}

// The message with its line's text: the line being read, or one that a
// definition recorded.
std::string CommandLineOutput::shown(const Message& m) const {
  if (!options_.style.caret || !m.line_text.empty() || m.place.line <= 0) {
    return render(file_, m, options_.style);
  }
  Message with_text = m;
  const CurrentLine& current = line_being_read();
  with_text.line_text =
      m.place.line == current.physical_line() ? current.text() : texts_.text_of(m.place.line);
  return render(file_, with_text, options_.style);
}

void CommandLineOutput::keep_line() {
  if (!options_.style.caret) return;
  const CurrentLine& current = line_being_read();
  texts_.record(current.physical_line(), current.text());
}

const CurrentLine& CommandLineOutput::line_being_read() const {
  return options_.warnings.enabled.any() ? finder_.line() : caret_line_.line();
}

// Counts an error; false past the errors shown.
bool CommandLineOutput::shows_another_error() {
  ++errors_;
  return options_.max_errors == 0 || errors_ <= options_.max_errors;
}

// What would pass the bound is the runaway stop instead.
void CommandLineOutput::print(const std::string& lines) {
  if (budget_ != nullptr) budget_->count(lines.size());
  io_.print_error(lines);
}

}  // namespace m30
