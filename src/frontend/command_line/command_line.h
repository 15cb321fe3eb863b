// The command line of the command-line mode: "macro_30 [OPTION]... FILE",
// read the GNU way (short options combined, "-oOUT" and "-o OUT", long
// options by an unambiguous prefix, "--" ending the options, options and the
// operand in any order). Pure: it opens nothing and prints nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/message.h"
#include "diagnostics/message_document.h"
#include "diagnostics/warning.h"

namespace m30 {

// The name every usage error starts with.
inline constexpr std::string_view kProgramName = "macro_30";

// Where the expanded text goes when no -o is given.
inline constexpr std::string_view kDefaultOutput = "aa.yy";

// The errors shown on standard error when no --max-errors is given, and the
// largest number it takes.
inline constexpr long kDefaultMaxErrors = 50;
inline constexpr long kMostMaxErrors = 2147483647;

// When messages are coloured (--color=WHEN).
enum class Colour {
  automatic,  // on a terminal, unless NO_COLOR is set
  always,
  never,
};

// What a valid command line asks for.
struct Options {
  enum class Action {
    run,      // process the source
    help,     // --help: print help_text() on standard output
    version,  // --version: print version_text() on standard output
    explain,  // --explain N|NAME: print explain_text(explain) or warning_explanation on standard
              // output
    lsp,      // --lsp: serve an editor on standard input and output (LSP)
  };
  Action action = Action::run;

  // explain: the number, kFirstExplained to kLastExplained, or 0 and the
  // warning named.
  int explain = 0;
  std::optional<WarningKind> explained_warning;

  // run: the source, FILE as given ("-" for standard input). Which file that
  // opens (FILE itself, or FILE with ".asm" appended) is for the run to find
  // out: see source_candidates.
  std::string source;

  // Where the expanded text goes; "-" is standard output.
  std::string output{kDefaultOutput};
  // Where a listing goes, when one is asked for; "-" is standard output.
  std::optional<std::string> listing;
  // The errors shown on standard error (--max-errors); 0 shows all.
  long max_errors = kDefaultMaxErrors;
  // The warnings looked for (-w: none; -Wno-NAME, -WNAME, -Wall) and
  // whether they count as errors (-Werror).
  WarningOptions warnings{};
  // The source line and a caret under each message (-fno-diagnostics-show-caret
  // turns them off), and colour.
  bool caret = true;
  Colour colour = Colour::automatic;
  // What a message's COLUMN counts (-fdiagnostics-column-unit=display|byte,
  // gcc's default display), and the tab stop of the display columns
  // (-ftabstop=N, 1 to kMostTabStop).
  ColumnUnit column_unit = ColumnUnit::display;
  int tab_stop = kDefaultTabStop;
  // The messages as text, or as one JSON or SARIF document on standard
  // error at the end (-fdiagnostics-format=text|json|sarif).
  MessageFormat format = MessageFormat::text;
  // The -Wno-NAME options let pass because NAME is no warning, as given;
  // as gcc does, a note names them when the run printed any message.
  std::vector<std::string> unknown_warnings;

  bool source_is_stdin() const { return source == "-"; }
};

// Parsing gives either options or a usage error.
struct ParsedCommandLine {
  // Valid only when error is empty.
  Options options;
  // The usage error, ready for standard error: one line saying what is wrong
  // ("macro_30: unrecognized option '--foo'"), then the line "Try 'macro_30
  // --help' for more information.", each ending in '\n'. Empty for a valid
  // line. The caller prints it and exits with status 2.
  std::string error;

  bool ok() const { return error.empty(); }
};

// Reads the arguments (argv[0] left out). The first of --help, --version,
// --explain and --lsp decides the action, and nothing after it is looked at; so they
// win over a missing or extra FILE, while an option error before them is
// still reported. Otherwise exactly one FILE must be given. A later -o, -l
// replaces an earlier one.
ParsedCommandLine parse_command_line(std::span<const std::string_view> args);

// How a long option's name (without "--" and "=...") matched a table of names:
// the index of the exact match, else of the only name it is a prefix of.
// index is -1 when nothing matched or when the prefix fits several names; the
// latter sets ambiguous.
struct LongOptionMatch {
  int index = -1;
  bool ambiguous = false;
};
LongOptionMatch match_long_option(std::span<const std::string_view> names, std::string_view given);

// The files FILE may name, in the order to try them: FILE itself, and FILE
// with ".asm" appended unless it ends in ".asm" (in any letter case). The
// second is for when the first is missing or a directory.
struct SourceCandidates {
  std::string as_given;
  std::optional<std::string> with_asm;
};
SourceCandidates source_candidates(std::string_view file);

}  // namespace m30
