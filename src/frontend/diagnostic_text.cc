#include "diagnostic_text.h"

#include <array>

#include "command_line.h"
#include "m30_version.h"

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

// Where the call of frame f (of those the origin's line belongs to) was
// written: the caller's body line, or the line of the source.
Place call_site(const Tables& t, const Origin& at, const CallFrame& f) {
  if (f.call_node != kNoNode) return place_of(t, {.node = f.call_node});
  return {at.line.physical_line, f.call_token};
}

// The source line where the pass stood, at the token of the outermost call
// for a line replayed from a body.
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

Place place_of(const Tables& tables, const Origin& at) {
  if (!at.replayed()) return {at.line.physical_line, at.token};
  const macro_def_table& node = node_at(tables, at.node);
  return {place_of(tables, node).physical_line, first_token_of(tables, node)};
}

// For a line replayed from a body: a note for each call in progress,
// innermost first, at the line that called it.
void add_expansion_notes(std::vector<Message>& messages, const Origin& at, const Tables& tables) {
  if (!at.replayed()) return;
  for (int level = at.depth - 1; level >= 0; --level) {
    const CallFrame& f = call_at(at, level);
    messages.push_back(
        note(call_site(tables, at, f), "in expansion of macro " + q(macro_name(tables, *f.macro))));
  }
}

std::vector<Message> diagnostic_messages(const Diagnostic& d, const Tables& tables) {
  std::vector<Message> messages;
  messages.push_back(error(place_of(tables, d.at), diagnostic_text(d), number_of(d.kind)));
  add_expansion_notes(messages, d.at, tables);
  return messages;
}

std::vector<Message> warning_messages(const Warning& w, const Tables& tables, bool as_error) {
  std::string_view name = warning_name(w.kind);
  Place place = w.kind == WarningKind::missing_code ? Place{} : place_of(tables, w.at);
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
      messages.push_back(note(place_of(*tables, at), why));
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
            place_of(*tables, at),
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

namespace {

// What --explain N prints, by number: the dialogue's message, the cause, an
// example whose last line raises it and, where one fits, the example fixed.
// Example sources are the lines indented by four blanks. The prose gives the
// stack's size and the last suffix in words (16 and 17, and the manual):
static_assert(ParameterStack::kMaxEntries == 49, "the explanations say 49 entries");
static_assert(LABEL_ENTRY::kLastSuffix == 'z', "the explanations say the suffixes run to z");
constexpr std::array<std::string_view, kLastExplained + 1> kExplanations = {
    "",
    // 1
    R"([1] Nested macro definition is not allowed

A "macro" header stands inside a definition that has not reached its
"mend" line yet. The header is taken for a line of the outer body, so the
next "mend" closes the outer definition (with diagnostic 4 when it names
the inner macro), and a second "mend" then stands outside any definition,
which stops the run. Here the second line raises it:

    macro OUTER
    macro INNER

Fix: close each definition before the next header, and define a macro that
another one calls before it:

    macro INNER
    mend INNER
    macro OUTER
    INNER
    mend OUTER
    .code
)",
    // 2
    R"([2] Label needs to be passed as parameter

A label in a macro body is not one of the macro's formal parameters. A
body places only the labels its calls pass, so that each expansion places
a label of its own (with a suffix letter when the name is taken). Here the
second line raises it:

    macro WAIT var
    loop:

Fix: add the label to the header's parameters and pass a label name in
each call:

    macro WAIT loop var
    loop:
    LOAD var
    JPOS loop
    mend WAIT
    .code
    WAIT spin, count
)",
    // 3
    R"([3] Illegal parameters after the label

Something other than a comment follows a label on its line, in the program
or in a macro body: a label stands alone on its line. Here the second line
raises it:

    .code
    next: LOAD n

Fix: put the instruction on the next line:

    .code
    next:
    LOAD n
)",
    // 4
    R"([4] Illegal termination of macro

The "mend" line does not name the macro it closes: it gives another name,
or none. The definition ends there all the same. Here the second line
raises it:

    macro INCR x
    mend

Fix: write "mend" and the macro's name:

    macro INCR x
    mend INCR
    .code
)",
    // 5
    R"([5] Illegal parameters after the mend (macroname)

More than the macro's name follows "mend". Here the second line raises it:

    macro INCR x
    mend INCR x

Fix: remove the extra text, or make it a comment:

    macro INCR x
    mend INCR ; x
    .code
)",
    // 6
    R"([6] Illegal no of parameters.

A call inside a macro body passes another number of arguments than the
called macro has formal parameters. (A call of a macro defined only later
is not checked: it is taken for an instruction with one operand, and the
warning later-macro tells of it.) Here the fourth line raises it:

    macro INCR x
    mend INCR
    macro TWICE y
    INCR y, y

Fix: pass one argument for each of the callee's parameters:

    macro INCR x
    mend INCR
    macro TWICE y
    INCR y
    INCR y
    mend TWICE
    .code
)",
    // 7
    R"([7] Only one parameter is allowed

An instruction in a macro body has more than one operand. In a body each
instruction takes exactly one; in the program, further operands are
dropped. A comment after an instruction without operand counts too: in
"STOP ; halt now" the word "halt" is taken for a second operand (and
diagnostic 8 follows). Here the second line raises it:

    macro COPY from to
    LOAD from, to

Fix: give each instruction in the body exactly one operand:

    macro COPY from to
    LOAD from
    STORE to
    mend COPY
    .code
)",
    // 8
    R"([8] Atleast one parameter after the instuction

An instruction in a macro body has no operand: an instruction that takes
none (STOP, RET, ENDP, END), a blank line, or a line whose second token
starts a comment. Here the second line raises it:

    macro FINISH x
    STOP

Fix: keep instructions without operand in the program, outside the macro,
and make blank lines in a body comment lines:

    macro FINISH x
    STORE x
    mend FINISH
    .code
    FINISH result
    STOP
)",
    // 9
    R"([9] Macro name is missing

A "macro" header has no name: nothing but a comment, or nothing at all,
follows the word "macro". This line raises it:

    macro ; INCR x

Fix: write the macro's name after "macro", then its parameters:

    macro INCR x
    mend INCR
    .code
)",
    // 10
    R"([10] keyword used as macro name.

The macro's name is one of the mnemonics of the machine, which are
reserved in any letter case: ADD, SUB, MULT, JMP, JNEG, JPOS, JZ, LOAD,
STORE, READ, WRITE, STOP, CALL, RET, ORG, CONST, DB, ENDP and END. This
line raises it:

    macro load x

Fix: choose another name:

    macro LOADX x
    mend LOADX
    .code
)",
    // 11
    R"([11] Multiple definition of macro.

A macro of that name, in any letter case, was defined before. Here the
third line raises it:

    macro INCR x
    mend INCR
    macro Incr y

Fix: rename one of the two macros, or remove one definition:

    macro INCR x
    mend INCR
    macro INCR2 y
    mend INCR2
    .code
)",
    // 12
    R"([12] Illegal no of parameters for call to macro.

A call in the program passes another number of arguments than the macro
has formal parameters. The arguments run to the end of the line or to a
comment. Here the third line raises it:

    macro INCR x
    mend INCR
    INCR a, b

Fix: pass one argument for each formal parameter:

    macro INCR x
    mend INCR
    .code
    INCR a
)",
    // 13
    R"([13] Reoccurance of label

A program label whose name, in any letter case, was used before: by a
program label or by a label that an expansion placed, suffixed names
included. Here the second line raises it:

    done:
    Done:

Fix: rename the label (a label placed by a later expansion needs no care: it
takes a suffix):

    .code
    done:
    again:
)",
    // 14
    R"([14] Macro def not allowed after .code

A macro header comes after the ".code" line, which ends the definitions.
Here the second line raises it:

    .code
    macro INCR x

Fix: move every definition before ".code":

    macro INCR x
    mend INCR
    .code
)",
    // 15
    R"([15] Too many parameters for macro.

A macro header has more than nine formal parameters; it is reported once,
on the header's line. This line raises it:

    macro SUM a b c d e f g h i j

Fix: split the macro in two, or pass fewer values:

    macro SUM a b c d e f g h i
    mend SUM
    .code
)",
    // 16
    R"([16] Too many expansions of label

An expansion places a label whose name was already taken 27 times: the
name itself and all of its suffixed forms, a to z, are used. The dialogue
names the line of the call in the program; the command-line mode the body
line of the label, with a note for each call. Here the last line, written
28 times, raises it on the 28th:

    macro WAIT lab
    lab:
    mend WAIT
    .code
    WAIT loop

Fix: pass different label names in some of the calls, as in "WAIT loop2"
from the 28th call on.
)",
    // 17
    R"([17] stackfull

The calls in progress need more room than the 49 entries of the parameter
stack: a call takes one entry for each argument, one for their count and,
for a call made from a body, one for where the caller goes on, so calls
nested 16 deep fill it when each macro takes one argument. Most often a
macro calls itself: a body line that names its own macro (or a macro
defined only later) becomes a call when it is expanded, and such calls
never end. The message stands at the line of the call in the program; a
note points at the body line of the call that did not fit, and says when
the macro calls itself. Here the last line stops the run:

    macro R X
    LOAD X
    R X
    mend R
    .code
    R A

Fix: a macro cannot call itself; repeat its work with a loop of the
machine, or nest fewer calls:

    macro R X
    LOAD X
    mend R
    .code
    R A
)",
    // 18
    R"([18] stack empty

A "mend" line stands outside any macro definition: there is no definition
for it to close and no call for it to end. It is often the second "mend"
of a definition written inside another (diagnostic 1), whose first "mend"
closed the outer one. Here the second line stops the run:

    .code
    mend

Fix: remove the stray "mend", or close each definition before the next
header:

    macro INNER
    mend INNER
    .code
)",
    // 19
    R"([19] EXPANSION TOO LARGE...

An expansion makes more than the program allows: what it makes would pass
1 GiB (the expanded text as aa.yy has it, each line ending in CR LF, the
labels that expansions place and the text of the diagnostics), or more
than 2^28 lines were replayed from macro bodies, which a source that
writes nothing reaches in a few seconds. Calls that multiply do this: a
macro whose body calls another one ten times, which calls a third one ten
times, and so on for nine levels, gives 10^9 lines. The message names the
macro called on that line of the program, whose expansion passed the
bound; a note points at the body line being replayed when it was passed.

Fix: look for bodies that call the next macro many times, and call it
less often; the bound is far beyond any real program.
)",
};

// What --explain NAME prints for a warning, by kind: its tag, the cause,
// an example (the lines indented by four blanks) and the fix.
constexpr std::array<std::string_view, kWarningKinds> kWarningExplanations = {
    R"([-Wlong-line] a line longer than 78 characters

The read takes at most 79 characters of a line, its line end included: a
longer line is cut where the column of the warning says, and the rest is
read as a line of its own, which often raises another message.

Fix: split the line, or shorten its comment. -Wno-long-line turns the
warning off.
)",
    R"([-Wcomment-operand] a comment after an instruction without an operand

A token that starts with ';' starts a comment only where an operand may
not stand: after an instruction that takes none, the comment's first word
is copied as the operand. Here the second line gets "halt" as its operand:

    .code
    STOP ; halt

Fix: put the comment on a line of its own:

    .code
    ; halt
    STOP
)",
    R"([-Wopen-definition] a definition without its mend

Every line after a header goes into the definition's body until "mend":
without one before the end of the source, the rest of the source is the
body, and nothing of it is written. Here the header has no mend:

    macro INCR x
    ADD x
    .code

Fix: end the body with "mend" and the macro's name:

    macro INCR x
    ADD x
    mend INCR
    .code
)",
    R"([-Wmissing-code] no .code line

The source has no ".code" line, which starts the code segment; the
dialogue says "code seg not encountered".

Fix: put ".code" on a line of its own after the definitions, before the
program.
)",
    R"([-Wunknown-mnemonic] a first token that is no mnemonic, macro or label

The first token of a line is copied as an instruction even when it names
no mnemonic of the machine and no macro defined before it. The warning
names a mnemonic or macro close to it ("did you mean"), and says when the
line reads like a label without its ':'. Here the second line misspells
LOAD:

    .code
    LAOD x

Fix: correct the name, write a label as "NAME:", or define the macro
before its first call:

    .code
    LOAD x
)",
    R"([-Wcall-before-definition] a macro named before its definition

A macro must be defined before its first call: a line that names one
defined only later is copied as an instruction. Here the first line:

    INCR a
    macro INCR x
    ADD x
    mend INCR

Fix: move the definition before the line that calls it.
)",
    R"([-Wdropped-token] a token after the operand

A program line holds a mnemonic and one operand: a token after the
operand is dropped. Here "two" goes nowhere:

    .code
    ADD one, two

Fix: one operand a line, or a ';' before a comment:

    .code
    ADD one
    ADD two
)",
    R"([-Wlater-macro] a body line naming a macro defined after the body

A body line is recorded when its definition is read: a name that is no
macro yet is taken for an instruction, and its arguments are not counted.
When the body is expanded the macro exists, and is called with the line's
one operand as its only argument, whatever number it takes.

Fix: define the macro called before the body that calls it.
)",
    R"([-Wsuffix-clash] a suffixed label under a name placed before

An expansion places each label it passes with a suffix (a, b, ... z) after
its first placing; when a program label already has the suffixed name,
the name is placed twice. Here "loopa" is placed by the program and again
by the second call:

    macro L x
    x:
    mend L
    .code
    loopa:
    L loop
    L loop

Fix: rename the program label.
)",
    R"([-Wduplicate-parameter] a formal parameter given twice

A header names the same formal parameter twice: the body's uses of the
name stand for the first of them, and the second argument of a call is
never used:

    macro M x, x

Fix: give each formal parameter a name of its own.
)",
    R"([-Wliteral-reference] an operand written as '#' and a digit in a body

In a body, "#1" to "#9" stand for the call's arguments by their place, not
for the text: "#2" is the second argument of each call.

Fix: write the formal parameter's name where the argument is meant, or
use another operand where the text is.
)",
};

// clang-format off
constexpr std::string_view kHelp = R"(Usage: macro_30 [OPTION]... FILE
  or:  macro_30 --lsp
  or:  macro_30
Expand the macros of the assembly source FILE and write the expanded source
to aa.yy, only when the source has no error. FILE is read as given when it
names a file, else with ".asm" appended; with FILE "-", the source is read
from standard input. With no argument at all, macro_30 asks for the source's
base name in a dialogue on the console.

Options:
  -o, --output=OUT    write the expanded source to OUT instead of aa.yy
                        ("-" for standard output)
  -l, --listing=FILE  write a listing to FILE ("-" for standard output)
  -w, --no-warnings   print no warnings
  -WNAME, -Wno-NAME   look for the warning NAME, or not; -Wall: all of them
  -Werror             make every warning an error (nothing is written)
  -Werror=NAME        look for the warning NAME and make it an error;
                        -Wno-error=NAME: keep NAME a warning under -Werror
  -fno-diagnostics-show-caret, -fno-caret
                      print no source line and caret under the messages
  -fdiagnostics-column-unit=UNIT
                      count COLUMN in display columns (the default: a tab
                        to the next tab stop, a wide character as two) or
                        in bytes (UNIT byte, a tab as one)
  -ftabstop=N         the tab stops of the display columns: every Nth
                        column (1 to 100, default 8)
  -fdiagnostics-format=FORMAT
                      write the messages as text (the default), or as one
                        document at the end: FORMAT json (gcc's) or sarif
                        (SARIF 2.1.0), for CI tools
      --color[=WHEN]  colour the messages: WHEN is auto (on a terminal,
                        unless NO_COLOR is set; the default), always or never
      --max-errors=N  show the first N errors only (default 50; 0: all);
                        the others are counted, and one line says how many
      --explain=N     show the cause and the fix of diagnostic or stop N
                        (1 to 19), or of the warning named N
      --lsp           serve an editor: speak the Language Server Protocol on
                        standard input and output (see the manual); only
                        in full, never shortened
      --help          display this help and exit
      --version       output version information and exit

Warnings, all looked for unless -w: long-line, comment-operand,
open-definition, missing-code, unknown-mnemonic, call-before-definition,
dropped-token, later-macro, suffix-clash, duplicate-parameter,
literal-reference.

Messages go to standard error, as compilers print them:
  FILE:LINE:COLUMN: error: TEXT [N]
  FILE:LINE:COLUMN: note: in expansion of macro 'NAME'
  FILE:LINE:COLUMN: warning: TEXT [-WNAME]
each with the source line and a caret under it. LINE is the line of the file
and COLUMN the column in that line, from 1, in the unit above. N is the
number of the diagnostic, or of the fatal stop (17 to 19); see --explain N.
Warnings do not change the exit status. An unknown -Wno-NAME is let pass.

Exit status:
  0  no diagnostic; the expanded source was written
  1  at least one diagnostic (or warning, with -Werror); nothing was written
  2  a fatal stop (a file that cannot be opened, read or written, ...) or a
     usage error
With --lsp: 0 when the editor ended the server with "shutdown" and "exit",
1 when it ended otherwise.

Report bugs to: )" M30_BUG_ADDRESS R"(
macro_30 home page: the section "Reporting bugs" of README.md
)";
// clang-format on

// GNU's form: the name and version, the copyright and the licence.
// clang-format off
constexpr std::string_view kVersion = "macro_30 " M30_VERSION "\n"
                                      M30_COPYRIGHT "\n"
                                      M30_LICENSE "\n"
R"(This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
// clang-format on

}  // namespace

std::string_view explain_text(int n) {
  if (n < kFirstExplained || n > kLastExplained) return {};
  return kExplanations[static_cast<std::size_t>(n)];
}

std::string_view warning_explanation(WarningKind kind) {
  return kWarningExplanations[static_cast<std::size_t>(kind)];
}

std::string_view help_text() {
  return kHelp;
}

std::string_view version_text() {
  return kVersion;
}

}  // namespace m30
