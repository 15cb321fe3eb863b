#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace m30 {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> args) {
  return parse_command_line(args);
}

// A valid line's options as one line of text, so a case states all of them:
// "SOURCE > OUTPUT", then " listing L", " -w" (no warnings), " -Wno-NAME"
// for each one turned off, " -Werror", " no caret", " colour WHEN" and
// " max-errors N", " byte columns", " tab stop N" where they apply; "help",
// "version", "explain N" or "explain -WNAME" for the
// other actions.
std::string summary(const Options& o) {
  switch (o.action) {
    case Options::Action::help:
      return "help";
    case Options::Action::version:
      return "version";
    case Options::Action::explain:
      return o.explained_warning ? "explain -W" + std::string(warning_name(*o.explained_warning))
                                 : "explain " + std::to_string(o.explain);
    case Options::Action::lsp:
      return "lsp";
    case Options::Action::run:
      break;
  }
  std::string s = o.source + " > " + o.output;
  if (o.listing) s += " listing " + *o.listing;
  if (o.warnings.enabled == WarningSet::none()) {
    s += " -w";
  } else {
    for (std::size_t i = 0; i < kWarningKinds; ++i) {
      auto kind = static_cast<WarningKind>(i);
      if (!o.warnings.enabled.has(kind)) s += " -Wno-" + std::string(warning_name(kind));
    }
  }
  if (o.warnings.as_errors) s += " -Werror";
  for (std::size_t i = 0; i < kWarningKinds; ++i) {
    auto kind = static_cast<WarningKind>(i);
    if (!o.warnings.named.has(kind)) continue;
    s += (o.warnings.named_errors.has(kind) ? " -Werror=" : " -Wno-error=") +
         std::string(warning_name(kind));
  }
  if (!o.caret) s += " no caret";
  if (o.colour == Colour::always) s += " colour always";
  if (o.colour == Colour::never) s += " colour never";
  if (o.max_errors != kDefaultMaxErrors) s += " max-errors " + std::to_string(o.max_errors);
  if (o.column_unit == ColumnUnit::byte) s += " byte columns";
  if (o.tab_stop != kDefaultTabStop) s += " tab stop " + std::to_string(o.tab_stop);
  for (const std::string& unknown : o.unknown_warnings) s += " unknown " + unknown;
  if (o.format == MessageFormat::json) s += " json";
  if (o.format == MessageFormat::sarif) s += " sarif";
  return s;
}

struct ValidCase {
  std::vector<std::string_view> args;
  std::string options;  // summary() of what they give
};

TEST(CommandLine, ValidLines) {
  const std::vector<ValidCase> cases = {
      // FILE as given; which file it opens is found when the run opens it.
      {{"prog"}, "prog > aa.yy"},
      {{"src/PROG.ASM"}, "src/PROG.ASM > aa.yy"},
      {{"-"}, "- > aa.yy"},
      // The output, in every spelling; "-" is kept for standard output.
      {{"-o", "out.yy", "p"}, "p > out.yy"},
      {{"-oout.yy", "p"}, "p > out.yy"},
      {{"--output=out.yy", "p"}, "p > out.yy"},
      {{"--output", "out.yy", "p"}, "p > out.yy"},
      {{"--out=x", "p"}, "p > x"},
      {{"--o", "x", "p"}, "p > x"},
      {{"-o", "-", "-"}, "- > -"},
      {{"-o-", "p"}, "p > -"},
      {{"--output=", "p"}, "p > "},
      {{"--output==x", "p"}, "p > =x"},
      // An option's argument is the next word, whatever it looks like.
      {{"-o", "--help", "p"}, "p > --help"},
      {{"-o", "--", "p"}, "p > --"},
      // The later one counts.
      {{"-o", "a", "-o", "b", "p"}, "p > b"},
      // Options after the operand, and "--" ending them.
      {{"p", "-o", "x"}, "p > x"},
      {{"--", "-o"}, "-o > aa.yy"},
      {{"--", "-"}, "- > aa.yy"},
      {{"-w", "--", "--help"}, "--help > aa.yy -w"},
      // Warnings off, alone and combined with an option that takes an argument.
      {{"-w", "p"}, "p > aa.yy -w"},
      {{"--no-warnings", "p"}, "p > aa.yy -w"},
      {{"--no", "p"}, "p > aa.yy -w"},
      {{"-wo", "out", "p"}, "p > out -w"},
      {{"-woout", "p"}, "p > out -w"},
      {{"-ww", "p"}, "p > aa.yy -w"},
      {{"-ow", "p"}, "p > w"},
      // Warnings one by one, gcc's way; the later word counts.
      {{"-Wno-long-line", "p"}, "p > aa.yy -Wno-long-line"},
      {{"-W", "no-dropped-token", "p"}, "p > aa.yy -Wno-dropped-token"},
      {{"-Wno-missing-code", "-Wmissing-code", "p"}, "p > aa.yy"},
      {{"-w", "-Wunknown-mnemonic", "p"},
       "p > aa.yy -Wno-long-line -Wno-comment-operand -Wno-open-definition -Wno-missing-code "
       "-Wno-call-before-definition -Wno-dropped-token -Wno-later-macro -Wno-suffix-clash "
       "-Wno-duplicate-parameter -Wno-literal-reference"},
      {{"-w", "-Wall", "p"}, "p > aa.yy"},
      {{"-Werror", "p"}, "p > aa.yy -Werror"},
      {{"-Werror", "-Wno-error", "p"}, "p > aa.yy"},
      {{"-wWerror", "p"}, "p > aa.yy -w -Werror"},
      // gcc's -Werror=NAME turns NAME on as an error; -Wno-error=NAME keeps
      // NAME a warning under -Werror, and turns nothing on; the later counts.
      {{"-w", "-Werror=long-line", "p"},
       "p > aa.yy -Wno-comment-operand -Wno-open-definition -Wno-missing-code "
       "-Wno-unknown-mnemonic -Wno-call-before-definition -Wno-dropped-token -Wno-later-macro "
       "-Wno-suffix-clash -Wno-duplicate-parameter -Wno-literal-reference -Werror=long-line"},
      {{"-Werror", "-Wno-error=dropped-token", "p"}, "p > aa.yy -Werror -Wno-error=dropped-token"},
      {{"-Wno-dropped-token", "-Wno-error=dropped-token", "p"},
       "p > aa.yy -Wno-dropped-token -Wno-error=dropped-token"},
      {{"-Werror=missing-code", "-Wno-error=missing-code", "p"},
       "p > aa.yy -Wno-error=missing-code"},
      {{"-W", "error=suffix-clash", "p"}, "p > aa.yy -Werror=suffix-clash"},
      // An unknown -Wno-NAME is let pass, as gcc lets it: a build file written
      // for another version keeps working.
      {{"-Wno-frobnicate", "p"}, "p > aa.yy unknown -Wno-frobnicate"},
      {{"-Wno-", "-W", "no-x", "p"}, "p > aa.yy unknown -Wno- unknown -Wno-x"},
      // The column unit and the tab stop, gcc's spellings; display by default.
      {{"-fdiagnostics-column-unit=byte", "p"}, "p > aa.yy byte columns"},
      {{"-fdiagnostics-column-unit=byte", "-fdiagnostics-column-unit=display", "p"}, "p > aa.yy"},
      {{"-ftabstop=4", "p"}, "p > aa.yy tab stop 4"},
      {{"-ftabstop=100", "-ftabstop=8", "p"}, "p > aa.yy"},
      {{"-f", "tabstop=1", "p"}, "p > aa.yy tab stop 1"},
      // The messages as one document, gcc's names; the later counts.
      {{"-fdiagnostics-format=json", "p"}, "p > aa.yy json"},
      {{"-fdiagnostics-format=json-stderr", "p"}, "p > aa.yy json"},
      {{"-fdiagnostics-format=sarif", "p"}, "p > aa.yy sarif"},
      {{"-fdiagnostics-format=sarif-stderr", "p"}, "p > aa.yy sarif"},
      {{"-fdiagnostics-format=sarif", "-fdiagnostics-format=text", "p"}, "p > aa.yy"},
      // The caret and colour.
      {{"-fno-diagnostics-show-caret", "p"}, "p > aa.yy no caret"},
      {{"-fno-caret", "-fcaret", "p"}, "p > aa.yy"},
      {{"-f", "no-caret", "p"}, "p > aa.yy no caret"},
      {{"--color=always", "p"}, "p > aa.yy colour always"},
      {{"--color", "p"}, "p > aa.yy colour always"},
      {{"--colo=never", "p"}, "p > aa.yy colour never"},
      {{"--color=never", "--color=auto", "p"}, "p > aa.yy"},
      {{"-fdiagnostics-color=never", "p"}, "p > aa.yy colour never"},
      {{"-fdiagnostics-color", "p"}, "p > aa.yy colour always"},
      {{"-fno-diagnostics-color", "p"}, "p > aa.yy colour never"},
      // The listing.
      {{"-l", "p.lst", "p"}, "p > aa.yy listing p.lst"},
      {{"-l-", "p"}, "p > aa.yy listing -"},
      {{"--listing=-", "p"}, "p > aa.yy listing -"},
      {{"--list", "l", "p"}, "p > aa.yy listing l"},
      {{"-wl", "l", "-o", "o", "p"}, "p > o listing l -w"},
      // The errors shown: 50 unless told; 0 shows all.
      {{"--max-errors=3", "p"}, "p > aa.yy max-errors 3"},
      {{"--max-errors", "0", "p"}, "p > aa.yy max-errors 0"},
      {{"--max=2147483647", "p"}, "p > aa.yy max-errors 2147483647"},
      {{"--max-errors=050", "p"}, "p > aa.yy"},
      // --help, --version and --explain need no FILE and win over operand errors.
      {{"--help"}, "help"},
      {{"--h"}, "help"},
      {{"--version"}, "version"},
      {{"--v"}, "version"},
      {{"a", "b", "--help"}, "help"},
      {{"--help", "--version"}, "help"},
      {{"--version", "--help", "--bogus"}, "version"},
      {{"--explain", "12"}, "explain 12"},
      {{"--explain=1"}, "explain 1"},
      {{"--explain=16"}, "explain 16"},
      {{"--explain=19"}, "explain 19"},
      {{"--explain=07"}, "explain 7"},
      {{"--ex", "3", "p", "q"}, "explain 3"},
      // A warning is explained by its name, as -W takes it or as its tag shows it.
      {{"--explain=unknown-mnemonic"}, "explain -Wunknown-mnemonic"},
      {{"--explain", "-Wlong-line"}, "explain -Wlong-line"},
      // --lsp too: the editor gives no FILE, the server reads what it sends.
      // It is matched only in full, so "--l" still abbreviates --listing.
      {{"--lsp"}, "lsp"},
      {{"--l", "x", "p"}, "p > aa.yy listing x"},
      {{"-w", "--lsp", "p", "q"}, "lsp"},
      {{"--lsp", "--help"}, "lsp"},
  };
  for (const ValidCase& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line.append(" [").append(a).append("]");
    ParsedCommandLine parsed = parse(c.args);
    ASSERT_TRUE(parsed.ok()) << line << ": " << parsed.error;
    EXPECT_EQ(summary(parsed.options), c.options) << line;
  }
}

struct ErrorCase {
  std::vector<std::string_view> args;
  std::string first_line;  // what is wrong; the "Try ..." line follows
};

TEST(CommandLine, UsageErrorsInGnuWording) {
  const std::vector<ErrorCase> cases = {
      {{}, "macro_30: missing file operand"},
      {{"-w"}, "macro_30: missing file operand"},
      {{"-o", "out"}, "macro_30: missing file operand"},
      {{"--"}, "macro_30: missing file operand"},
      {{"a", "b.asm"}, "macro_30: extra operand 'b.asm': one source file at a time; give one name"},
      {{"a", "b", "c"}, "macro_30: extra operand 'b': one source file at a time; give one name"},
      {{"a", "--", "-"}, "macro_30: extra operand '-': one source file at a time; give one name"},
      {{"--foo", "p"}, "macro_30: unrecognized option '--foo'"},
      {{"--foo=bar", "p"}, "macro_30: unrecognized option '--foo=bar'"},
      {{"--outputx=a", "p"}, "macro_30: unrecognized option '--outputx=a'"},
      {{"--=a", "p"}, "macro_30: unrecognized option '--=a'"},
      {{"-x", "p"}, "macro_30: invalid option -- 'x'"},
      {{"-wx", "p"}, "macro_30: invalid option -- 'x'"},
      {{"-h"}, "macro_30: invalid option -- 'h'"},
      {{"-V"}, "macro_30: invalid option -- 'V'"},
      {{"p", "-o"}, "macro_30: option requires an argument -- 'o'"},
      {{"p", "-wl"}, "macro_30: option requires an argument -- 'l'"},
      {{"p", "--output"}, "macro_30: option '--output' requires an argument"},
      {{"p", "--out"}, "macro_30: option '--output' requires an argument"},
      {{"p", "--listing"}, "macro_30: option '--listing' requires an argument"},
      {{"--explain"}, "macro_30: option '--explain' requires an argument"},
      {{"--help=x"}, "macro_30: option '--help' doesn't allow an argument"},
      {{"--no-w=1", "p"}, "macro_30: option '--no-warnings' doesn't allow an argument"},
      {{"--lsp=1"}, "macro_30: option '--lsp' doesn't allow an argument"},
      {{"--ls"}, "macro_30: unrecognized option '--ls'"},
      {{"--lspx"}, "macro_30: unrecognized option '--lspx'"},
      {{"--explain", "99"},
       "macro_30: invalid diagnostic number '99' (give 1 to 19 or a warning's name)"},
      {{"--explain=0"},
       "macro_30: invalid diagnostic number '0' (give 1 to 19 or a warning's name)"},
      {{"--explain=20"},
       "macro_30: invalid diagnostic number '20' (give 1 to 19 or a warning's name)"},
      {{"--explain=-3"},
       "macro_30: invalid diagnostic number '-3' (give 1 to 19 or a warning's name)"},
      {{"--explain=+3"},
       "macro_30: invalid diagnostic number '+3' (give 1 to 19 or a warning's name)"},
      {{"--explain=3x"},
       "macro_30: invalid diagnostic number '3x' (give 1 to 19 or a warning's name)"},
      {{"--explain="}, "macro_30: invalid diagnostic number '' (give 1 to 19 or a warning's name)"},
      {{"--explain=99999999999999999999"},
       "macro_30: invalid diagnostic number '99999999999999999999' (give 1 to 19 or a warning's "
       "name)"},
      {{"--explain=unknown-mnemonics"},
       "macro_30: invalid diagnostic number 'unknown-mnemonics' (give 1 to 19 or a warning's "
       "name)"},
      {{"--explain=-Wno-long-line"},
       "macro_30: invalid diagnostic number '-Wno-long-line' (give 1 to 19 or a warning's name)"},
      {{"-Wfrobnicate", "p"}, "macro_30: unrecognized warning option '-Wfrobnicate'"},
      {{"-Werror=frobnicate", "p"}, "macro_30: '-Werror=frobnicate': no option '-Wfrobnicate'"},
      {{"-Wno-error=frobnicate", "p"},
       "macro_30: '-Wno-error=frobnicate': no option '-Wfrobnicate'"},
      {{"-Werror=", "p"}, "macro_30: '-Werror=': no option '-W'"},
      {{"-fdiagnostics-column-unit=char", "p"},
       "macro_30: unrecognized argument in option '-fdiagnostics-column-unit=char' (give "
       "display or byte)"},
      {{"-fno-diagnostics-column-unit=byte", "p"},
       "macro_30: unrecognized option '-fno-diagnostics-column-unit=byte'"},
      {{"-fdiagnostics-format=xml", "p"},
       "macro_30: unrecognized argument in option '-fdiagnostics-format=xml' (give text, json or "
       "sarif)"},
      {{"-fdiagnostics-format=sarif-file", "p"},
       "macro_30: unrecognized argument in option '-fdiagnostics-format=sarif-file' (give text, "
       "json or sarif)"},
      {{"-ftabstop=0", "p"}, "macro_30: invalid tab stop in option '-ftabstop=0' (give 1 to 100)"},
      {{"-ftabstop=101", "p"},
       "macro_30: invalid tab stop in option '-ftabstop=101' (give 1 to 100)"},
      {{"-ftabstop=", "p"}, "macro_30: invalid tab stop in option '-ftabstop=' (give 1 to 100)"},
      {{"-ftabstop=4x", "p"},
       "macro_30: invalid tab stop in option '-ftabstop=4x' (give 1 to 100)"},
      {{"p", "-W"}, "macro_30: option requires an argument -- 'W'"},
      {{"-fcolour", "p"}, "macro_30: unrecognized option '-fcolour'"},
      {{"-fdiagnostics-color=sometimes", "p"},
       "macro_30: unrecognized option '-fdiagnostics-color=sometimes'"},
      {{"--color=sometimes", "p"},
       "macro_30: invalid argument 'sometimes' for '--color' (give auto, always or never)"},
      {{"--max-errors=-1", "p"},
       "macro_30: invalid number of errors '-1' for '--max-errors' (give 0 to 2147483647)"},
      {{"--max-errors=", "p"},
       "macro_30: invalid number of errors '' for '--max-errors' (give 0 to 2147483647)"},
      {{"--max-errors=2147483648", "p"},
       "macro_30: invalid number of errors '2147483648' for '--max-errors' (give 0 to "
       "2147483647)"},
      {{"--max-errors=1e3", "p"},
       "macro_30: invalid number of errors '1e3' for '--max-errors' (give 0 to 2147483647)"},
      {{"p", "--max-errors"}, "macro_30: option '--max-errors' requires an argument"},
      // An error before --help is reported; one after it is never reached.
      {{"--bogus", "--help"}, "macro_30: unrecognized option '--bogus'"},
      {{"-x", "--version"}, "macro_30: invalid option -- 'x'"},
  };
  for (const ErrorCase& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line.append(" [").append(a).append("]");
    ParsedCommandLine parsed = parse(c.args);
    EXPECT_FALSE(parsed.ok()) << line;
    EXPECT_EQ(parsed.error, c.first_line + "\nTry 'macro_30 --help' for more information.\n")
        << line;
  }
}

// FILE is tried as given, then with ".asm" unless it ends in it in some
// letter case; "-" is standard input.
TEST(CommandLine, SourceCandidates) {
  struct Case {
    std::string_view file;
    std::string as_given;
    std::optional<std::string> with_asm;
  };
  const Case cases[] = {
      {"prog", "prog", "prog.asm"},
      {"prog.asm", "prog.asm", std::nullopt},
      {"src/PROG.ASM", "src/PROG.ASM", std::nullopt},
      {"prog.src", "prog.src", "prog.src.asm"},
      {"a.asm.txt", "a.asm.txt", "a.asm.txt.asm"},
      {".asm", ".asm", std::nullopt},
      {"/dev/fd/63", "/dev/fd/63", "/dev/fd/63.asm"},
      {"-", "-", std::nullopt},
  };
  for (const Case& c : cases) {
    SourceCandidates got = source_candidates(c.file);
    EXPECT_EQ(got.as_given, c.as_given) << c.file;
    EXPECT_EQ(got.with_asm, c.with_asm) << c.file;
  }
}

TEST(CommandLine, LongOptionPrefixes) {
  constexpr std::array<std::string_view, 4> names = {"output", "outline", "out", "verbose"};
  struct Case {
    std::string_view given;
    int index;
    bool ambiguous;
  };
  const Case cases[] = {
      {"output", 0, false},    {"outp", 0, false}, {"outl", 1, false},
      {"out", 2, false},  // an exact name wins over the longer ones it begins
      {"ou", -1, true},        {"o", -1, true},    {"v", 3, false},
      {"verbosex", -1, false}, {"x", -1, false},   {"", -1, false},
  };
  for (const Case& c : cases) {
    LongOptionMatch m = match_long_option(names, c.given);
    EXPECT_EQ(m.index, c.index) << c.given;
    EXPECT_EQ(m.ambiguous, c.ambiguous) << c.given;
  }
}

}  // namespace
}  // namespace m30
