// The command-line mode's wording: diagnostics, warnings and fatal stops as
// the lines editors and compile modes parse ("FILE:LINE: error: TEXT [N]"),
// and the texts of --help, --version and --explain. Pure: it prints nothing.
#pragma once

#include <string>
#include <string_view>

#include "error_30.h"
#include "fatal.h"
#include "stack_30.h"
#include "tables.h"
#include "warning.h"

namespace m30 {

// "FILE:LINE: error: TEXT [N]\n", TEXT a sentence naming what is involved.
// For one raised while a call is expanded (a line replayed from a body), a
// second line "FILE:BODY_LINE: note: in expansion of macro 'NAME'\n"
// follows, for the innermost macro and the body line. A line number of 0 or
// less is left out ("FILE: error: ..."). The tables are those of the pass
// that raised it.
std::string diagnostic_line(std::string_view file, const Diagnostic& d, const Tables& tables);

// "FILE:LINE: warning: TEXT\n"; for no_code_line "FILE: warning: TEXT\n".
std::string warning_line(std::string_view file, const Warning& w);

// The stop as one line ending in '\n': "macro_30: PATH: REASON" for a file
// that cannot be opened, read or written (an open error without a path
// names FILE, the source; an empty name is shown as ''; without a reason a
// plain "cannot be opened or read" / "cannot be written" stands in),
// "macro_30: out of memory", and "FILE:LINE: error: TEXT" for the stops the
// source causes (stack_full, stack_empty, expansion_too_large).
std::string fatal_line(std::string_view file, const FatalStop& stop);

// The sentences of those lines alone, for a front end that places them in
// its own way (the language server): TEXT of a diagnostic's and a warning's
// line, and of the line of a stop the source causes (stack_full, stack_empty,
// expansion_too_large; empty for the other kinds).
std::string diagnostic_text(const Diagnostic& d);
std::string warning_text(const Warning& w);
std::string source_stop_text(const FatalStop& stop);

// The cause and the fix of diagnostic n, with an example, as a few
// paragraphs ending in '\n'; it starts with the dialogue's message for n.
// Empty for n outside kFirstDiagnostic..kLastDiagnostic.
std::string_view explain_text(int n);

// --help: the usage of both forms, the options, the diagnostic format and the
// exit statuses, for standard output.
std::string_view help_text();

// --version: "macro_30 VERSION", the copyright line, the licence and the
// free software notice.
std::string_view version_text();

}  // namespace m30
