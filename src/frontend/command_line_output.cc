#include "command_line_output.h"

#include "diagnostic_text.h"
#include "tables.h"

namespace m30 {

namespace {

// The text of a message's line is wanted under it (the caret) and for the
// display column.
bool needs_line_texts(const MessageOptions& options) {
  return options.style.caret || options.style.unit == ColumnUnit::display ||
         options.format != MessageFormat::text;
}

}  // namespace

CommandLineOutput::CommandLineOutput(StandardStreams& io, std::string_view file,
                                     const MessageOptions& options, ReplacementFile* stream,
                                     LineEnd end, OutputBudget* budget)
    : TextOutput(needs_line_texts(options), stream, end),
      io_(io),
      file_(file),
      options_(options),
      finder_(options.warnings.enabled, *this),
      // The finder keeps the line being read for its own warnings: the
      // messages read it there rather than have it read twice for every line
      // (that cost -o FILE 2 % more instructions).
      outputs_(
          this,
          needs_line_texts(options) && !options.warnings.enabled.any() ? &caret_line_ : nullptr,
          options.warnings.enabled.any() ? &finder_ : nullptr),
      budget_(budget) {}

PassOutput& CommandLineOutput::output() {
  if (!needs_line_texts(options_) && !options_.warnings.enabled.any()) return *this;
  return outputs_;
}

void CommandLineOutput::diagnostic(const Diagnostic& d) {
  TextOutput::diagnostic(d);
  if (!shows_another_error()) return;
  emit(diagnostic_messages(d, *tables()));
}

void CommandLineOutput::definition_header(const Origin&, const MNT&) {
  keep_line();
}

void CommandLineOutput::definition_line(const Origin&, const MNT&, const macro_def_table&,
                                        NodeIndex) {
  keep_line();
}

std::string CommandLineOutput::fatal_text(const FatalStop& stop) {
  std::vector<Message> messages = fatal_messages(stop, tables());
  if (options_.format != MessageFormat::text) {
    if (messages.empty()) messages.push_back(program_message(fatal_line(file_, stop, tables())));
    emit(messages, false);
    return {};
  }
  if (messages.empty()) return fatal_line(file_, stop, tables());
  std::string lines;
  for (const Message& m : messages) lines += shown(m);
  return lines;
}

void CommandLineOutput::write_document(bool successful) {
  if (options_.format == MessageFormat::text || written_) return;
  written_ = true;
  io_.print_error(document_.write(options_.format, options_.style.unit, successful));
}

void CommandLineOutput::note_errors_left_out() {
  if (noted_) return;
  noted_ = true;
  if (warnings_ > kMostWarningsShown) {
    long left_out = warnings_ - kMostWarningsShown;
    emit({Message{.severity = Severity::note,
                  .text = std::to_string(left_out) + " more warning" + (left_out == 1 ? "" : "s") +
                          " not shown (at most " + std::to_string(kMostWarningsShown) + " are)"}},
         false);
  }
  long shown = options_.max_errors;
  if (shown == 0 || errors_ <= shown) return;
  if (options_.format != MessageFormat::text) {
    emit({errors_left_out_message(errors_ - shown, shown)}, false);
    return;
  }
  io_.print_error(errors_left_out_line(file_, errors_ - shown, shown, options_.style));
}

void CommandLineOutput::note_unknown_warnings(std::span<const std::string> options) {
  if (errors_ == 0 && warnings_ == 0) return;
  for (const std::string& option : options) {
    if (options_.format != MessageFormat::text) {
      emit({unknown_option_message(option)}, false);
    } else {
      io_.print_error(unknown_option_line(option));
    }
  }
}

// A warning that stays a warning counts against no bound but its own: past
// kMostWarningsShown it is only counted.
void CommandLineOutput::warn(const Warning& w) {
  bool as_error = options_.warnings.is_error(w.kind);
  if (!as_error && ++warnings_ > kMostWarningsShown) return;
  if (as_error && !failed_) {
    failed_ = true;
    file_buffer.discard();
  }
  if (as_error && !shows_another_error()) return;
  emit(warning_messages(w, *tables(), as_error), as_error);
}

// A group of messages: printed, or put in the document with the texts of
// their lines. counted: whether it counts against the run's bound (not the
// lines after the pass, nor a stop's, which may be the bound's own, nor a
// warning's, which has a bound of its own).
void CommandLineOutput::emit(const std::vector<Message>& group, bool counted) {
  if (options_.format == MessageFormat::text) {
    std::string lines;
    for (const Message& m : group) {
      Message placed = with_line_text(m);
      std::size_t start = lines.size();
      lines += render(file_, placed, options_.style);
      if (options_.observer != nullptr) {
        options_.observer->message(placed, std::string_view(lines).substr(start));
      }
    }
    if (counted) {
      print(lines);
    } else {
      io_.print_error(lines);
    }
    return;
  }
  std::vector<Message> placed;
  placed.reserve(group.size());
  for (const Message& m : group) placed.push_back(with_line_text(m));
  std::size_t before = document_.bytes_held();
  document_.add(file_, placed, options_.style.tab_stop);
  if (counted && budget_ != nullptr) budget_->count(document_.bytes_held() - before);
}

// The message with its line's text: the line being read, or one that a
// definition recorded.
std::string CommandLineOutput::shown(const Message& m) const {
  return render(file_, with_line_text(m), options_.style);
}

Message CommandLineOutput::with_line_text(const Message& m) const {
  if (!needs_line_texts(options_) || !m.line_text.empty() || m.place.line <= 0) return m;
  Message with_text = m;
  const CurrentLine& current = line_being_read();
  with_text.line_text =
      m.place.line == current.physical_line() ? current.text() : texts_.text_of(m.place.line);
  return with_text;
}

void CommandLineOutput::keep_line() {
  if (!needs_line_texts(options_)) return;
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
