#include "help_text.h"

#include "m30_version.h"

namespace m30 {

namespace {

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

std::string_view help_text() {
  return kHelp;
}

std::string_view version_text() {
  return kVersion;
}

}  // namespace m30
