// Warnings: what the pass lets through without a diagnostic but a user
// trips on. They never make the run fail, unless they are asked to count as
// errors (-Werror). Each has a name, "-Wname" on the command line. Depends on
// nothing of the pass but where it stood, so every front end can word them
// in its own way (the dialogue prints only missing_code, as " code seg not
// encountered").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "finding.h"
#include "origin.h"

namespace m30 {

// ORDER: kWarningNames.
enum class WarningKind : std::uint8_t {
  long_line,               // a line longer than 78 characters, cut by the 79-character read
  comment_as_operand,      // a comment after an instruction without operand, copied as its operand
  open_definition,         // a definition without "mend" before the end of the source
  missing_code,            // no ".code" line in the whole source
  unknown_mnemonic,        // a first token that is no mnemonic, no macro and no label
  call_before_definition,  // a line naming a macro that is defined only after it
  dropped_token,           // a token after the operand of a plain line, which goes nowhere
  later_macro,             // a body line naming a macro defined after it, whose call is unchecked
  suffix_clash,            // a suffixed label whose name was placed already
  duplicate_parameter,     // a formal parameter given twice in a header
  literal_reference,       // an operand written as "#" and a digit in a body
};

inline constexpr std::size_t kWarningKinds = 11;

// The names "-Wname" takes, by kind.
inline constexpr std::array<std::string_view, kWarningKinds> kWarningNames = {
    "long-line",        "comment-operand",        "open-definition",   "missing-code",
    "unknown-mnemonic", "call-before-definition", "dropped-token",     "later-macro",
    "suffix-clash",     "duplicate-parameter",    "literal-reference",
};

inline std::string_view warning_name(WarningKind kind) {
  return kWarningNames[static_cast<std::size_t>(kind)];
}

// The kind named name (as in -Wname), if any.
inline std::optional<WarningKind> warning_named(std::string_view name) {
  for (std::size_t i = 0; i < kWarningKinds; ++i) {
    if (kWarningNames[i] == name) return static_cast<WarningKind>(i);
  }
  return std::nullopt;
}

// Which warnings a run looks for, and whether they count as errors.
class WarningSet {
 public:
  static WarningSet all() { return WarningSet((std::uint32_t{1} << kWarningKinds) - 1); }
  static WarningSet none() { return WarningSet(0); }

  bool has(WarningKind kind) const { return (bits_ >> static_cast<unsigned>(kind) & 1) != 0; }
  bool any() const { return bits_ != 0; }
  void set(WarningKind kind, bool on) {
    std::uint32_t bit = std::uint32_t{1} << static_cast<unsigned>(kind);
    bits_ = on ? bits_ | bit : bits_ & ~bit;
  }
  bool operator==(const WarningSet&) const = default;

 private:
  explicit WarningSet(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_;
};

struct WarningOptions {
  WarningSet enabled = WarningSet::all();
  bool as_errors = false;  // -Werror: each warning is an error, and the run fails
  // -Werror=NAME and -Wno-error=NAME, gcc's way: a kind named by either is
  // an error or not as the later one says, whatever -Werror says.
  WarningSet named = WarningSet::none();
  WarningSet named_errors = WarningSet::none();

  bool is_error(WarningKind kind) const {
    return named.has(kind) ? named_errors.has(kind) : as_errors;
  }
  // Whether some warning may count as an error.
  bool any_error() const { return as_errors || named_errors.any(); }
};

// One warning and what it names (finding.h). By kind: at is, for long_line,
// the place of the cut; for open_definition, the header's macro name; for
// missing_code, nothing (line 0). line_text: the line's text for
// call_before_definition, told once the line has been read past.
// comment_as_operand: the instruction's mnemonic, and the comment's first
// token, which became the operand. unknown_mnemonic: the mnemonic, and a name
// close to it in suggestion (may be empty); operand: the line's second token
// when it is a mnemonic (the line reads like a label without its ':'). macro:
// the one being defined (open_definition, duplicate_parameter,
// literal_reference), called (call_before_definition, later_macro, whose body
// line names it), or placing the label (suffix_clash). name: dropped_token's
// token, suffix_clash's label, duplicate_parameter's parameter,
// literal_reference's operand. earlier_line: for call_before_definition and
// later_macro the line of the macro's header, for suffix_clash the line where
// the name was placed first. expected and given: later_macro's parameters of
// the macro and arguments of the line; literal_reference's parameter the
// operand stands for (expected).
using Warning = Finding<WarningKind>;

}  // namespace m30
