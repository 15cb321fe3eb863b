#include "diagnostic_text.h"

#include "command_line.h"

namespace m30 {

namespace {

// The text between single quotes, as the messages name things.
std::string q(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('\'');
  quoted.append(text);
  quoted.push_back('\'');
  return quoted;
}

// " at line N", or nothing when the line is unknown.
std::string at_line(long line) {
  return line > 0 ? " at line " + std::to_string(line) : std::string();
}

// "in the body of 'M'", or "in a macro body" without a name.
std::string in_body(std::string_view macro) {
  return macro.empty() ? std::string("in a macro body") : "in the body of " + q(macro);
}

// "N argument(s)", "no arguments" for 0.
std::string arguments(long n) {
  if (n == 0) return "no arguments";
  return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

// A comment token after "mend" stands for no name at all.
bool names_nothing(std::string_view token) {
  return token.empty() || token.front() == ';';
}

}  // namespace

std::string diagnostic_text(const Diagnostic& d) {
  switch (d.kind) {
    case DiagnosticKind::nested_definition:
      if (d.macro.empty()) return "nested macro definition is not allowed";
      return "nested macro definition inside " + q(d.macro) + " is not allowed";
    case DiagnosticKind::label_not_parameter:
      return "label " + q(d.name) + " " + in_body(d.macro) + " is not one of its parameters";
    case DiagnosticKind::tokens_after_label:
      return "label " + q(d.name) + " is followed by " + q(d.extra) +
             "; a label must stand alone on its line";
    case DiagnosticKind::bad_mend_name:
      if (d.macro.empty()) {
        if (names_nothing(d.name)) return "'mend' does not name the macro it closes";
        return "'mend' names " + q(d.name) + ", but the macro being defined has no name";
      }
      if (names_nothing(d.name)) return "'mend' without the macro's name " + q(d.macro);
      return "'mend' should name the macro " + q(d.macro) + ", not " + q(d.name);
    case DiagnosticKind::tokens_after_mend:
      return "extra text " + q(d.extra) + " after the macro's name on the 'mend' line";
    case DiagnosticKind::body_call_argument_count:
    case DiagnosticKind::call_argument_count:
      return (d.macro.empty() ? std::string("the macro") : std::string(d.macro)) + " takes " +
             arguments(d.expected) + ", " + std::to_string(d.given) + " given";
    case DiagnosticKind::second_operand:
      return q(d.name) + " " + in_body(d.macro) + " has an extra operand " + q(d.extra) +
             "; a body instruction takes exactly one operand";
    case DiagnosticKind::missing_operand:
      if (d.name.empty()) {
        return "blank line " + in_body(d.macro) + "; write a comment line instead";
      }
      return q(d.name) + " " + in_body(d.macro) +
             " has no operand; a body instruction takes exactly one operand";
    case DiagnosticKind::missing_macro_name:
      return "macro definition without a name";
    case DiagnosticKind::keyword_as_macro_name:
      return q(d.name.empty() ? d.macro : d.name) +
             " is a mnemonic of the machine and cannot name a macro";
    case DiagnosticKind::macro_defined_twice:
      return "macro " + q(d.macro) + " is already defined" + at_line(d.earlier_line);
    case DiagnosticKind::label_placed_twice:
      if (!d.earlier_macro.empty()) {
        return "label " + q(d.name) + " is already placed by the expansion of " +
               q(d.earlier_macro) + at_line(d.earlier_line);
      }
      return "label " + q(d.name) + " is already placed" + at_line(d.earlier_line);
    case DiagnosticKind::definition_after_code:
      return (d.macro.empty() ? std::string("macro definition")
                              : "macro " + q(d.macro) + " is defined") +
             " after '.code'" + at_line(d.earlier_line);
    case DiagnosticKind::too_many_parameters: {
      std::string who = d.macro.empty() ? std::string("macro definition") : "macro " + q(d.macro);
      if (d.given <= 0 || d.expected <= 0) return who + " has too many parameters";
      return who + " has " + std::to_string(d.given) + " parameters, more than the " +
             std::to_string(d.expected) + " allowed";
    }
    case DiagnosticKind::label_suffixes_used_up: {
      std::string first(d.name), last(d.name);
      first.push_back(LABEL_ENTRY::kFirstSuffix);
      last.push_back(LABEL_ENTRY::kLastSuffix);
      return "label " + q(d.name) + " cannot be placed again: " + q(d.name) + " and " + q(first) +
             " to " + q(last) + " are all taken";
    }
  }
  return "diagnostic " + std::to_string(number_of(d.kind));
}

std::string warning_text(const Warning& w) {
  switch (w.kind) {
    case WarningKind::long_line:
      return "line longer than 78 characters: the 79-character read cuts it here, and the rest "
             "is read as a line of its own";
    case WarningKind::comment_as_operand:
      return q(w.operand) + " starts a comment but is copied as the operand of " + q(w.mnemonic) +
             "; write the comment on a line of its own";
    case WarningKind::open_definition: {
      std::string mend =
          w.macro.empty() ? std::string("'mend'") : q("mend " + std::string(w.macro));
      std::string what =
          w.macro.empty() ? std::string("definition") : "definition of " + q(w.macro);
      return what + " has no " + mend +
             " before the end of the source; every line after its header went into its body";
    }
    case WarningKind::missing_code:
      return "no '.code' line in the source";
    case WarningKind::unknown_mnemonic: {
      std::string text = "unknown mnemonic " + q(w.mnemonic) + ": no mnemonic, no macro";
      if (!w.suggestion.empty()) return text + "; did you mean " + q(w.suggestion) + "?";
      if (!w.operand.empty()) {
        return text + "; a label is written " + q(std::string(w.mnemonic) + ":") +
               " on a line of its own";
      }
      return text;
    }
    case WarningKind::call_before_definition:
      return q(w.macro) + " is defined" + at_line(w.earlier_line) +
             ", after this line; the line is copied as an instruction";
    case WarningKind::dropped_token:
      return q(w.name) + " is dropped: a line holds a mnemonic and one operand";
    case WarningKind::later_macro:
      return q(w.macro) + " takes " + arguments(w.expected) + " but gets " +
             std::to_string(w.given) + " here: it is defined" + at_line(w.earlier_line) +
             ", after this body line, so the line was not checked as a call";
    case WarningKind::suffix_clash:
      return "label " + q(w.name) +
             (w.macro.empty() ? std::string() : ", placed by " + q(w.macro)) +
             ", is placed already" + at_line(w.earlier_line) +
             "; its suffix makes a name that is taken";
    case WarningKind::duplicate_parameter:
      return "parameter " + q(w.name) + " of " + q(w.macro) + " is given twice; the body's " +
             q(w.name) + " stands for the first";
    case WarningKind::literal_reference:
      return q(w.name) + " " + in_body(w.macro) + " stands for argument " +
             std::to_string(w.expected) + " of each call, not for the text " + q(w.name);
  }
  return "warning";
}

namespace {

std::string runaway_text(const FatalStop& stop) {
  std::string limit = std::to_string(stop.limit);
  std::string what = stop.macro.empty() ? std::string() : " of " + q(stop.macro);
  switch (stop.bound) {
    case Bound::output_bytes:
      if (stop.macro.empty()) return "output too large: it would pass " + limit + " bytes";
      return "expansion" + what + " too large: the output would pass " + limit + " bytes";
    case Bound::nodes_taken:
      return "expansion" + what + " too large: more than " + limit +
             " lines replayed from macro bodies";
    case Bound::none:
      break;
  }
  return "expansion" + what + " too large";
}

std::string program_line(std::string_view what) {
  std::string line(kProgramName);
  line.append(": ").append(what).push_back('\n');
  return line;
}

Message error(Place place, std::string text, int number) {
  return {.severity = Severity::error,
          .place = place,
          .text = std::move(text),
          .tag = std::to_string(number)};
}

Message note(Place place, std::string text) {
  return {.severity = Severity::note, .place = place, .text = std::move(text)};
}

// The source line where the pass stood, at the token of the outermost call
// for a line replayed from a body: Placement::outermost_call, for a stop,
// which may come before any tables.
Place source_place(const Origin& at) {
  if (at.replayed() && at.depth > 0) return {at.line.physical_line, call_at(at, 0).call_token};
  return {at.line.physical_line, at.token};
}

std::string render_all(std::string_view file, const std::vector<Message>& messages) {
  std::string lines;
  for (const Message& m : messages) lines += render(file, m);
  return lines;
}

}  // namespace

// The command line's placement: a replayed line at its body line.
Place body_place(const Tables& tables, const Origin& at) {
  return origin_place(tables, at, Placement::body_line).place;
}

// For a line replayed from a body: a note for each call in progress,
// innermost first, at the line that called it.
void add_expansion_notes(std::vector<Message>& messages, const Origin& at, const Tables& tables) {
  if (!at.replayed()) return;
  for (const CallPlace& call : calls_of(tables, at)) {
    messages.push_back(
        note(call.place, "in expansion of macro " + q(macro_name(tables, *call.macro))));
  }
}

std::vector<Message> diagnostic_messages(const Diagnostic& d, const Tables& tables) {
  std::vector<Message> messages;
  messages.push_back(error(body_place(tables, d.at), diagnostic_text(d), number_of(d.kind)));
  add_expansion_notes(messages, d.at, tables);
  return messages;
}

std::vector<Message> warning_messages(const Warning& w, const Tables& tables, bool as_error) {
  std::string_view name = warning_name(w.kind);
  Place place = w.kind == WarningKind::missing_code ? Place{} : body_place(tables, w.at);
  std::vector<Message> messages;
  messages.push_back({.severity = as_error ? Severity::error : Severity::warning,
                      .place = place,
                      .text = warning_text(w),
                      .tag = (as_error ? "-Werror=" : "-W") + std::string(name),
                      .line_text = w.line_text});
  add_expansion_notes(messages, w.at, tables);
  return messages;
}

std::string source_stop_text(const FatalStop& stop) {
  switch (stop.kind) {
    case FatalKind::stack_full: {
      std::string text = "calls nested too deep: ";
      std::string entries = std::to_string(ParameterStack::kMaxEntries);
      if (stop.macro.empty()) {
        return text + "the " + entries + " entries of the parameter stack are full";
      }
      return text + "calling " + q(stop.macro) + " would pass the " + entries +
             " entries of the parameter stack";
    }
    case FatalKind::stack_empty:
      return "'mend' outside any macro definition";
    case FatalKind::expansion_too_large:
      return runaway_text(stop);
    case FatalKind::open_error:
    case FatalKind::write_error:
    case FatalKind::memory:
      break;
  }
  return {};
}

std::vector<Message> fatal_messages(const FatalStop& stop, const Tables* tables) {
  std::vector<Message> messages;
  const Origin& at = stop.at;
  int number = number_of(stop.kind);
  switch (stop.kind) {
    case FatalKind::stack_full: {
      messages.push_back(error(source_place(at), source_stop_text(stop), number));
      if (tables == nullptr || !at.replayed() || at.depth < 1) break;
      // The body line of the call that would not fit, and who calls whom.
      const MNT& caller = *call_at(at, at.depth - 1).macro;
      std::string caller_name = q(macro_name(*tables, caller));
      std::string callee_name = q(stop.macro);
      bool again = false;
      for (int level = 0; level < at.depth; ++level)
        again |= call_at(at, level).macro == stop.callee;
      std::string why;
      if (stop.callee == &caller) {
        why = callee_name + " calls itself";
      } else if (again) {
        why = callee_name + " calls itself, through " + caller_name;
      } else {
        why = caller_name + " calls " + callee_name + " here, " + std::to_string(at.depth) +
              " calls deep";
      }
      messages.push_back(note(body_place(*tables, at), why));
      break;
    }
    case FatalKind::stack_empty:
      messages.push_back(error(source_place(at), source_stop_text(stop), number));
      break;
    case FatalKind::expansion_too_large:
      messages.push_back(error(source_place(at), source_stop_text(stop), number));
      if (tables != nullptr && at.replayed() && at.depth > 0) {
        const MNT& innermost = *call_at(at, at.depth - 1).macro;
        messages.push_back(note(
            body_place(*tables, at),
            "the bound was passed on this line of " + q(macro_name(*tables, innermost)) + ", " +
                std::to_string(at.depth) + (at.depth == 1 ? " call deep" : " calls deep")));
      }
      break;
    case FatalKind::open_error:
    case FatalKind::memory:
    case FatalKind::write_error:
      break;
  }
  return messages;
}

std::string diagnostic_line(std::string_view file, const Diagnostic& d, const Tables& tables) {
  return render_all(file, diagnostic_messages(d, tables));
}

std::string warning_line(std::string_view file, const Warning& w, const Tables& tables,
                         bool as_error) {
  return render_all(file, warning_messages(w, tables, as_error));
}

Message errors_left_out_message(long left_out, long shown) {
  std::string text = std::to_string(left_out);
  text.append(left_out == 1 ? " more error" : " more errors");
  text.append(" not shown (--max-errors=").append(std::to_string(shown)).append(")");
  return note({}, std::move(text));
}

Message unknown_option_message(std::string_view option) {
  return note({}, "unrecognized command-line option '" + std::string(option) +
                      "' may have been intended to silence earlier diagnostics");
}

std::string unknown_option_line(std::string_view option) {
  return program_line("note: " + unknown_option_message(option).text);
}

std::string errors_left_out_line(std::string_view file, long left_out, long shown,
                                 MessageStyle style) {
  return render(file, errors_left_out_message(left_out, shown), style);
}

std::string listing_cut_line(std::string_view path, std::uint64_t bound) {
  return program_line(std::string(path) + ": listing stopped at its bound of " +
                      std::to_string(bound) + " bytes; the rest is left out");
}

std::string fatal_line(std::string_view file, const FatalStop& stop, const Tables* tables) {
  switch (stop.kind) {
    case FatalKind::open_error:
    case FatalKind::write_error: {
      // An open error without a path is the source's: it failed while being read.
      bool source = stop.path.empty() && stop.kind == FatalKind::open_error;
      std::string_view path = source ? file : std::string_view(stop.path);
      std::string reason = stop.reason;
      if (reason.empty()) {
        reason =
            stop.kind == FatalKind::open_error ? "cannot be opened or read" : "cannot be written";
      }
      return program_line((path.empty() ? std::string("''") : std::string(path)) + ": " + reason);
    }
    case FatalKind::memory:
      return program_line("out of memory");
    case FatalKind::stack_full:
    case FatalKind::stack_empty:
    case FatalKind::expansion_too_large:
      break;
  }
  return render_all(file, fatal_messages(stop, tables));
}

}  // namespace m30
