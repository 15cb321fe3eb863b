#include "command_line.h"

#include <array>
#include <cstdint>
#include <vector>

#include "case_fold.h"
#include "diagnostic_text.h"
#include "explanations.h"

namespace m30 {

namespace {

enum class Option {
  output,
  listing,
  no_warnings,
  warning,
  feature,
  colour,
  max_errors,
  help,
  version,
  explain,
  lsp
};

enum class Argument { none, required, optional };

struct LongOption {
  std::string_view name;
  Option option;
  Argument argument;
};

// Long options, each matched by any prefix that names no other.
constexpr std::array<LongOption, 8> kLongOptions = {{
    {"output", Option::output, Argument::required},
    {"listing", Option::listing, Argument::required},
    {"no-warnings", Option::no_warnings, Argument::none},
    {"color", Option::colour, Argument::optional},
    {"max-errors", Option::max_errors, Argument::required},
    {"help", Option::help, Argument::none},
    {"version", Option::version, Argument::none},
    {"explain", Option::explain, Argument::required},
}};

// Long options matched only when written in full. They take no part in
// abbreviations, so that every prefix that named an option before them
// ("--l" for --listing) still names it.
constexpr std::array<LongOption, 1> kWholeWordOptions = {{
    {"lsp", Option::lsp, Argument::none},
}};

const LongOption* find_whole_word(std::string_view name) {
  for (const LongOption& option : kWholeWordOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

constexpr std::array<std::string_view, kLongOptions.size()> kLongNames = [] {
  std::array<std::string_view, kLongOptions.size()> names{};
  for (std::size_t i = 0; i < kLongOptions.size(); ++i) names[i] = kLongOptions[i].name;
  return names;
}();

struct ShortOption {
  char letter;
  Option option;
  bool takes_argument;
};

constexpr std::array<ShortOption, 5> kShortOptions = {{
    {'o', Option::output, true},
    {'l', Option::listing, true},
    {'w', Option::no_warnings, false},
    {'W', Option::warning, true},
    {'f', Option::feature, true},
}};

const ShortOption* find_short(char letter) {
  for (const ShortOption& s : kShortOptions) {
    if (s.letter == letter) return &s;
  }
  return nullptr;
}

ParsedCommandLine usage_error(std::string_view what) {
  ParsedCommandLine parsed;
  parsed.error.reserve(what.size() + 64);
  parsed.error.append(kProgramName).append(": ").append(what).append("\n");
  parsed.error.append("Try '").append(kProgramName).append(" --help' for more information.\n");
  return parsed;
}

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text).push_back('\'');
  return q;
}

// The number of --explain: decimal digits only, a diagnostic's or a fatal
// stop's.
std::optional<int> explained_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    if (n > kLastExplained) return std::nullopt;  // also keeps n from overflowing
  }
  if (n < kFirstExplained) return std::nullopt;
  return n;
}

// The count of --max-errors: decimal digits only, 0 to kMostMaxErrors.
// In 64 bits, as a long has 32 on Windows and ten digits would wrap it.
std::optional<long> error_count(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    if (n > kMostMaxErrors) return std::nullopt;  // also keeps n from overflowing
  }
  return static_cast<long>(n);
}

std::optional<Colour> colour_named(std::string_view when) {
  if (when == "auto") return Colour::automatic;
  if (when == "always") return Colour::always;
  if (when == "never") return Colour::never;
  return std::nullopt;
}

bool ends_in_asm(std::string_view path) {
  constexpr std::string_view kSuffix = ".asm";
  return path.size() >= kSuffix.size() &&
         equals_ignore_case(path.substr(path.size() - kSuffix.size()), kSuffix);
}

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  ParsedCommandLine parse() {
    std::vector<std::string_view> operands;
    bool options_ended = false;
    while (next_ < args_.size()) {
      std::string_view arg = args_[next_++];
      if (options_ended || arg.size() < 2 || arg[0] != '-') {
        operands.push_back(arg);  // "-" alone is an operand: standard input
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg[1] == '-') {
        if (!long_option(arg.substr(2))) return std::move(result_);
      } else {
        if (!short_options(arg.substr(1))) return std::move(result_);
      }
      if (decided_) return std::move(result_);
    }
    if (operands.empty()) return usage_error("missing file operand");
    if (operands.size() > 1) {
      // Also what "macro_30 *.asm" comes to when the pattern matches more than one file.
      return usage_error("extra operand " + quoted(operands[1]) +
                         ": one source file at a time; give one name");
    }
    set_source(operands[0]);
    return std::move(result_);
  }

 private:
  // Each returns false after putting a usage error in result_.

  bool long_option(std::string_view body) {
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const LongOption* whole_word = find_whole_word(name);
    LongOptionMatch match =
        whole_word != nullptr ? LongOptionMatch{} : match_long_option(kLongNames, name);
    if (match.ambiguous) {
      std::string what = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
      for (std::string_view candidate : kLongNames) {
        if (candidate.starts_with(name)) what.append(" '--").append(candidate).append("'");
      }
      return fail(what);
    }
    if (whole_word == nullptr && match.index < 0) {
      return fail("unrecognized option '--" + std::string(body) + "'");
    }
    const LongOption& option =
        whole_word != nullptr ? *whole_word : kLongOptions[static_cast<std::size_t>(match.index)];
    std::string full = "--" + std::string(option.name);
    switch (option.argument) {
      case Argument::none:
        if (equals != std::string_view::npos) {
          return fail("option '" + full + "' doesn't allow an argument");
        }
        return apply(option.option, {});
      case Argument::optional:
        // Only "--NAME=ARG" gives it one.
        return apply(option.option,
                     equals != std::string_view::npos ? body.substr(equals + 1) : "always");
      case Argument::required:
        break;
    }
    if (equals != std::string_view::npos) return apply(option.option, body.substr(equals + 1));
    if (next_ >= args_.size()) return fail("option '" + full + "' requires an argument");
    return apply(option.option, args_[next_++]);
  }

  // A cluster such as "wo", "woout" or "w".
  bool short_options(std::string_view cluster) {
    for (std::size_t i = 0; i < cluster.size(); ++i) {
      const ShortOption* option = find_short(cluster[i]);
      if (option == nullptr) {
        return fail(std::string("invalid option -- '") + cluster[i] + "'");
      }
      if (!option->takes_argument) {
        if (!apply(option->option, {})) return false;
        continue;
      }
      // The rest of the cluster is the argument, or else the next word.
      if (i + 1 < cluster.size()) return apply(option->option, cluster.substr(i + 1));
      if (next_ >= args_.size()) {
        return fail(std::string("option requires an argument -- '") + cluster[i] + "'");
      }
      return apply(option->option, args_[next_++]);
    }
    return true;
  }

  bool apply(Option option, std::string_view argument) {
    Options& o = result_.options;
    switch (option) {
      case Option::output:
        o.output.assign(argument);
        break;
      case Option::listing:
        o.listing.emplace(argument);
        break;
      case Option::no_warnings:
        o.warnings.enabled = WarningSet::none();
        break;
      case Option::max_errors: {
        std::optional<long> n = error_count(argument);
        if (!n) {
          return fail("invalid number of errors " + quoted(argument) +
                      " for '--max-errors' (give 0 to " + std::to_string(kMostMaxErrors) + ")");
        }
        o.max_errors = *n;
        break;
      }
      case Option::warning:
        return warning_option(argument);
      case Option::feature:
        return feature_option(argument);
      case Option::colour: {
        std::optional<Colour> when = colour_named(argument);
        if (!when) {
          return fail("invalid argument " + quoted(argument) +
                      " for '--color' (give auto, always or never)");
        }
        o.colour = *when;
        break;
      }
      case Option::help:
        o.action = Options::Action::help;
        decided_ = true;
        break;
      case Option::version:
        o.action = Options::Action::version;
        decided_ = true;
        break;
      case Option::lsp:
        o.action = Options::Action::lsp;
        decided_ = true;
        break;
      case Option::explain: {
        // A warning by its name, as -W takes it or as its tag shows it.
        std::string_view name = argument.starts_with("-W") ? argument.substr(2) : argument;
        std::optional<WarningKind> warning = warning_named(name);
        std::optional<int> n = warning ? std::optional<int>() : explained_number(argument);
        if (!n && !warning) {
          return fail("invalid diagnostic number " + quoted(argument) + " (give " +
                      std::to_string(kFirstExplained) + " to " + std::to_string(kLastExplained) +
                      " or a warning's name)");
        }
        o.action = Options::Action::explain;
        o.explain = n.value_or(0);
        o.explained_warning = warning;
        decided_ = true;
        break;
      }
    }
    return true;
  }

  // -WNAME, -Wno-NAME, -Wall, -Werror, -Wno-error, -Werror=NAME and
  // -Wno-error=NAME: gcc's spellings and gcc's rules. -Werror=NAME also turns
  // NAME on; -Wno-error=NAME leaves it as it is. An unknown -Wno-NAME is
  // let pass, as gcc lets it, so that a build file written for a later
  // version still works; an unknown -WNAME is an error.
  bool warning_option(std::string_view name) {
    WarningOptions& w = result_.options.warnings;
    if (name == "error" || name == "no-error") {
      w.as_errors = name == "error";
      return true;
    }
    if (name == "all") {
      w.enabled = WarningSet::all();
      return true;
    }
    for (std::string_view prefix : {std::string_view("error="), std::string_view("no-error=")}) {
      if (!name.starts_with(prefix)) continue;
      std::string_view named = name.substr(prefix.size());
      std::optional<WarningKind> kind = warning_named(named);
      if (!kind) {
        return fail("'-W" + std::string(name) + "': no option '-W" + std::string(named) + "'");
      }
      bool as_error = prefix == "error=";
      w.named.set(*kind, true);
      w.named_errors.set(*kind, as_error);
      if (as_error) w.enabled.set(*kind, true);
      return true;
    }
    bool on = !name.starts_with("no-");
    std::optional<WarningKind> kind = warning_named(on ? name : name.substr(3));
    if (!kind) {
      if (!on) {
        result_.options.unknown_warnings.push_back("-W" + std::string(name));
        return true;
      }
      return fail("unrecognized warning option '-W" + std::string(name) + "'");
    }
    w.enabled.set(*kind, on);
    return true;
  }

  // -fdiagnostics-show-caret and -fdiagnostics-color=WHEN, gcc's spellings,
  // with -fcaret as the short one, and their "no-" forms;
  // -fdiagnostics-column-unit=UNIT, -fdiagnostics-format=FORMAT and
  // -ftabstop=N.
  bool feature_option(std::string_view feature) {
    Options& o = result_.options;
    bool on = !feature.starts_with("no-");
    std::string_view name = on ? feature : feature.substr(3);
    if (name == "diagnostics-show-caret" || name == "caret") {
      o.caret = on;
      return true;
    }
    if (on && name.starts_with("diagnostics-column-unit=")) {
      std::string_view unit = name.substr(std::string_view("diagnostics-column-unit=").size());
      if (unit == "display" || unit == "byte") {
        o.column_unit = unit == "display" ? ColumnUnit::display : ColumnUnit::byte;
        return true;
      }
      return fail("unrecognized argument in option '-f" + std::string(feature) +
                  "' (give display or byte)");
    }
    if (on && name.starts_with("diagnostics-format=")) {
      std::string_view format = name.substr(std::string_view("diagnostics-format=").size());
      // gcc's names, with its "-stderr" spellings.
      if (format == "text") {
        o.format = MessageFormat::text;
      } else if (format == "json" || format == "json-stderr") {
        o.format = MessageFormat::json;
      } else if (format == "sarif" || format == "sarif-stderr") {
        o.format = MessageFormat::sarif;
      } else {
        return fail("unrecognized argument in option '-f" + std::string(feature) +
                    "' (give text, json or sarif)");
      }
      return true;
    }
    if (on && name.starts_with("tabstop=")) {
      std::optional<long> n = error_count(name.substr(std::string_view("tabstop=").size()));
      if (!n || *n < 1 || *n > kMostTabStop) {
        return fail("invalid tab stop in option '-f" + std::string(feature) + "' (give 1 to " +
                    std::to_string(kMostTabStop) + ")");
      }
      o.tab_stop = static_cast<int>(*n);
      return true;
    }
    if (name == "diagnostics-color" && !on) {
      o.colour = Colour::never;
      return true;
    }
    if (on && name.starts_with("diagnostics-color")) {
      std::string_view when = name.substr(std::string_view("diagnostics-color").size());
      std::optional<Colour> colour = when.empty()     ? Colour::always
                                     : when[0] == '=' ? colour_named(when.substr(1))
                                                      : std::nullopt;
      if (colour) {
        o.colour = *colour;
        return true;
      }
    }
    return fail("unrecognized option '-f" + std::string(feature) + "'");
  }

  void set_source(std::string_view file) { result_.options.source.assign(file); }

  bool fail(std::string_view what) {
    result_ = usage_error(what);
    return false;
  }

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  bool decided_ = false;  // --help, --version, --explain or --lsp was read
  ParsedCommandLine result_;
};

}  // namespace

LongOptionMatch match_long_option(std::span<const std::string_view> names, std::string_view given) {
  LongOptionMatch match;
  if (given.empty()) return match;
  int prefixes = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == given) return {static_cast<int>(i), false};
    if (names[i].starts_with(given)) {
      ++prefixes;
      match.index = static_cast<int>(i);
    }
  }
  if (prefixes > 1) return {-1, true};
  return match;
}

SourceCandidates source_candidates(std::string_view file) {
  SourceCandidates candidates{.as_given = std::string(file), .with_asm = std::nullopt};
  if (!file.empty() && file != "-" && !ends_in_asm(file)) {
    candidates.with_asm = std::string(file) + ".asm";
  }
  return candidates;
}

ParsedCommandLine parse_command_line(std::span<const std::string_view> args) {
  return Parser(args).parse();
}

}  // namespace m30
