// The command-line mode's side of the pass: the output text on its way out,
// and each diagnostic and warning written to standard error as it is raised,
// in the form editors parse ("FILE:LINE:COLUMN: error: TEXT [N]"), with the
// source line and a caret under it as the style asks. What it writes there
// counts against the run's bound, and past a number of errors the rest are
// only counted, so that standard error stays short whatever the source.
#pragma once

#include <span>
#include <string>

#include "current_line.h"
#include "message.h"
#include "message_document.h"
#include "output_budget.h"
#include "pass_outputs.h"
#include "source_texts.h"
#include "standard_streams.h"
#include "text_output.h"
#include "warning.h"
#include "warning_finder.h"

namespace m30 {

// How the messages are shown and which warnings are looked for.
// Where a front end that shows the messages itself (the page) is handed each
// one as a value, with its line text filled in when wanted and the lines it
// prints as, besides standard error.
class MessageObserver {
 public:
  virtual ~MessageObserver() = default;
  virtual void message(const Message& m, std::string_view printed) = 0;
};

struct MessageOptions {
  WarningOptions warnings{};
  MessageStyle style{};
  // The errors shown (--max-errors), 0 for all of them: each with its notes
  // and lines, a warning counted as an error too. The others are counted.
  long max_errors = 0;
  // Text as it is raised, or one document at the end (write_document).
  MessageFormat format = MessageFormat::text;
  // Handed each message of the text format as it is printed (null: none).
  MessageObserver* observer = nullptr;
};

// The warnings shown in a run, each with its notes and lines; the others
// are counted. With one long-line warning for a line of the file and at
// most CurrentLine::kKept characters of a line shown, what warnings print
// has a bound of its own, and none of it counts against the run's bound:
// warnings never fail a run (unless -Werror makes them errors).
inline constexpr long kMostWarningsShown = 1000;

class CommandLineOutput final : public TextOutput, private WarningSink {
 public:
  // file: the source as diagnostics name it. stream: where the text goes as
  // it is made (null: it is kept whole); end: how its lines end. budget:
  // where the bytes written to standard error are counted (null: nowhere).
  CommandLineOutput(StandardStreams& io, std::string_view file, const MessageOptions& options,
                    ReplacementFile* stream, LineEnd end = LineEnd::lf,
                    OutputBudget* budget = nullptr);

  // What the pass is to be handed: this output, then the line kept for the
  // messages' lines (the carets, the display columns, a document) when they
  // are wanted and no warning is looked for, else the warning finder when
  // one is (which keeps the line being read too); or this output alone.
  PassOutput& output();

  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd&) override {}

  // With carets, the lines recorded in definitions, for a later message
  // naming one of them.
  void definition_header(const Origin& at, const MNT& macro) override;
  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override;

  // The lines of a fatal stop, shown as the diagnostics are (fatal_line).
  // The tables and the pass's stack must be as the stop left them. In a
  // document format the stop goes into the document, and the text is empty.
  std::string fatal_text(const FatalStop& stop);

  // True once a warning counted as an error (-Werror): the run fails as it
  // does after a diagnostic, and the text is not written.
  bool failed() const { return failed_; }

  // The lines that say how many errors and warnings were not shown, when
  // there were any; once, after the pass or its fatal stop.
  void note_errors_left_out();

  // gcc's note for each unknown -Wno-NAME let pass, when a message was
  // printed (or put in the document); once, after the other messages.
  void note_unknown_warnings(std::span<const std::string> options);

  // Every error raised, shown or not: the diagnostics, and the warnings
  // counted as errors.
  long errors() const { return errors_; }

  // In a document format, the document of every message, on standard
  // error; once, last. successful: the run ended without a fatal stop.
  void write_document(bool successful);

 private:
  void warn(const Warning& w) override;
  std::string shown(const Message& m) const;
  Message with_line_text(const Message& m) const;
  void emit(const std::vector<Message>& group, bool counted = true);
  void keep_line();
  const CurrentLine& line_being_read() const;
  bool shows_another_error();
  void print(const std::string& lines);

  StandardStreams& io_;
  std::string file_;
  MessageOptions options_;
  CaretLine caret_line_;
  WarningFinder finder_;
  PassOutputs<CommandLineOutput, CaretLine, WarningFinder> outputs_;
  SourceTexts texts_;  // only with carets or display columns
  bool failed_ = false;
  OutputBudget* budget_;
  long errors_ = 0;
  long warnings_ = 0;  // the warnings that stayed warnings, shown or not
  bool noted_ = false;
  MessageDocument document_;  // only in a document format
  bool written_ = false;
};

}  // namespace m30
