// The command-line mode's wording: diagnostics, warnings and fatal stops as
// the messages editors and compile modes parse ("FILE:LINE:COLUMN: error:
// TEXT [N]", message.h). The texts of --explain are explanations.h's, of
// --help and --version help_text.h's. Pure: it prints nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error_30.h"
#include "fatal.h"
#include "message.h"
#include "origin_place.h"
#include "stack_30.h"
#include "tables.h"
#include "warning.h"

namespace m30 {

// The messages of a diagnostic: the error, TEXT a sentence naming what is
// involved and the tag its number; for one raised while a call is expanded
// (a line replayed from a body), at the body line, followed by one note "in
// expansion of macro 'NAME'" for each call in progress, innermost first,
// each at the line of that call: a body line for the inner ones, the source
// line for the outermost. The tables are those of the pass that raised it;
// the origin's stack must still hold the calls (during the event).
std::vector<Message> diagnostic_messages(const Diagnostic& d, const Tables& tables);

// The messages of a warning: the warning, tagged with its name
// ("[-Wname]"), or, counted as an error (-Werror), an error tagged
// "[-Werror=name]"; for one found while a call is expanded, the notes of the
// calls in progress follow, as for a diagnostic.
std::vector<Message> warning_messages(const Warning& w, const Tables& tables,
                                      bool as_error = false);

// The messages of a stop the source causes (stack_full, stack_empty,
// expansion_too_large): an error at the source line where the pass stood,
// tagged with the stop's number, and for a stop met while a call was
// expanded a note at the body line that made it. Empty for the other
// stops, whose line is fatal_line's. tables: those of the pass, or null
// when none ran (no note then).
std::vector<Message> fatal_messages(const FatalStop& stop, const Tables* tables);

// The plain renderings (no caret, no colour) of the above, as one string of
// lines ending in '\n', for the listing, the playground and tests.
std::string diagnostic_line(std::string_view file, const Diagnostic& d, const Tables& tables);
std::string warning_line(std::string_view file, const Warning& w, const Tables& tables,
                         bool as_error = false);

// The stop as lines ending in '\n': "macro_30: PATH: REASON" for a file that
// cannot be opened, read or written (an open error without a path names
// FILE, the source; an empty name is shown as ''; without a reason a plain
// "cannot be opened or read" / "cannot be written" stands in), "macro_30:
// out of memory", and fatal_messages rendered for the stops the source
// causes.
std::string fatal_line(std::string_view file, const FatalStop& stop,
                       const Tables* tables = nullptr);

// "FILE: note: N more errors not shown (--max-errors=SHOWN)\n", in the style
// of the messages: the line after the errors shown, when more were raised.
std::string errors_left_out_line(std::string_view file, long left_out, long shown,
                                 MessageStyle style = {});
// That note as a message of the file as a whole.
Message errors_left_out_message(long left_out, long shown);

// gcc's note after a run that printed messages, for an unknown -Wno-NAME
// that was let pass: "unrecognized command-line option '-Wno-NAME' may have
// been intended to silence earlier diagnostics", of the file as a whole; and
// as the line "macro_30: note: ...\n".
Message unknown_option_message(std::string_view option);
std::string unknown_option_line(std::string_view option);

// "macro_30: PATH: listing stopped at its bound of N bytes; the rest is left
// out\n", for a listing cut short.
std::string listing_cut_line(std::string_view path, std::uint64_t bound);

// The sentences of those messages alone, for a front end that places them in
// its own way (the language server): TEXT of a diagnostic's and a warning's
// message, and of the error of a stop the source causes (stack_full, stack_empty,
// expansion_too_large; empty for the other kinds).
std::string diagnostic_text(const Diagnostic& d);
std::string warning_text(const Warning& w);
std::string source_stop_text(const FatalStop& stop);

}  // namespace m30
