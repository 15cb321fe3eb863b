#include "command_line_output.h"

#include "diagnostic_text.h"
#include "tables.h"

namespace m30 {

CommandLineOutput::CommandLineOutput(StandardStreams& io, std::string_view file,
                                     const MessageOptions& options, ReplacementFile* stream,
                                     LineEnd end, OutputBudget* budget)
    : TextOutput(options.warnings.enabled.any() || options.style.caret, stream, end),
      io_(io),
      file_(file),
      options_(options),
      finder_(options.warnings.enabled, *this),
      budget_(budget) {}

void CommandLineOutput::instruction_line(const Origin& at, std::string_view mnemonic,
                                         std::string_view operand) {
  TextOutput::instruction_line(at, mnemonic, operand);
  if (traced()) finder_.instruction_line(*tables(), at, mnemonic, operand);
}

void CommandLineOutput::label_line(const Origin& at, std::string_view placed,
                                   std::string_view passed) {
  TextOutput::label_line(at, placed, passed);
  if (traced()) finder_.label_line(*tables(), at, placed, passed);
}

void CommandLineOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  if (!shows_another_error()) return;
  std::string lines;
  for (const Message& m : diagnostic_messages(d, *tables())) lines += shown(m);
  print(lines);
}

void CommandLineOutput::source_line(const Origin& at, std::string_view text) {
  finder_.source_line(at, text);
}

void CommandLineOutput::dropped_token(const Origin& at, std::string_view token) {
  finder_.dropped_token(at, token);
}

void CommandLineOutput::definition_header(const Origin& at, const MNT& macro) {
  keep_line();
  finder_.definition_header(*tables(), at, macro);
}

void CommandLineOutput::definition_line(const Origin& at, const MNT& macro,
                                        const macro_def_table& node, NodeIndex) {
  keep_line();
  finder_.definition_line(*tables(), at, macro, node);
}

void CommandLineOutput::expansion_begin(const Origin& at, const CallFrame& frame) {
  finder_.expansion_begin(*tables(), at, frame);
}

void CommandLineOutput::end_of_source(const SourceEnd& end) {
  if (tables() != nullptr) finder_.end_of_source(*tables(), end);
}

std::string CommandLineOutput::fatal_text(const FatalStop& stop) const {
  std::vector<Message> messages = fatal_messages(stop, tables());
  if (messages.empty()) return fatal_line(file_, stop, tables());
  std::string lines;
  for (const Message& m : messages) lines += shown(m);
  return lines;
}

void CommandLineOutput::note_errors_left_out() {
  if (noted_) return;
  noted_ = true;
  if (warnings_ > kMostWarningsShown) {
    long left_out = warnings_ - kMostWarningsShown;
    Message note{.severity = Severity::note,
                 .text = std::to_string(left_out) + " more warning" + (left_out == 1 ? "" : "s") +
                         " not shown (at most " + std::to_string(kMostWarningsShown) + " are)"};
    io_.print_error(render(file_, note, options_.style));
  }
  long shown = options_.max_errors;
  if (shown != 0 && errors_ > shown) {
    io_.print_error(errors_left_out_line(file_, errors_ - shown, shown, options_.style));
  }
}

void CommandLineOutput::warn(const Warning& w) {
  if (options_.warnings.as_errors && !failed_) {
    failed_ = true;
    file_buffer.discard();
  }
  bool as_error = options_.warnings.as_errors;
  if (as_error ? !shows_another_error() : ++warnings_ > kMostWarningsShown) return;
  std::string lines;
  for (const Message& m : warning_messages(w, *tables(), as_error)) lines += shown(m);
  print(lines, as_error);
}

// The message with its line's text: the line being read, or one that a
// definition recorded.
std::string CommandLineOutput::shown(const Message& m) const {
  if (!options_.style.caret || !m.line_text.empty() || m.place.line <= 0) {
    return render(file_, m, options_.style);
  }
  Message with_text = m;
  const CurrentLine& current = finder_.current_line();
  with_text.line_text =
      m.place.line == current.physical_line() ? current.text() : texts_.text_of(m.place.line);
  return render(file_, with_text, options_.style);
}

void CommandLineOutput::keep_line() {
  if (!options_.style.caret) return;
  const CurrentLine& current = finder_.current_line();
  texts_.record(current.physical_line(), current.text());
}

// Counts an error; false past the errors shown.
bool CommandLineOutput::shows_another_error() {
  ++errors_;
  return options_.max_errors == 0 || errors_ <= options_.max_errors;
}

// What would pass the bound is the runaway stop instead.
void CommandLineOutput::print(const std::string& lines, bool counted) {
  if (counted && budget_ != nullptr) budget_->count(lines.size());
  io_.print_error(lines);
}

}  // namespace m30
