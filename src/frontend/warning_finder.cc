#include "warning_finder.h"

#include <array>

#include "case_fold.h"
#include "machine_mnemonics.h"
#include "spelling.h"
#include "stack_30.h"

namespace m30 {

namespace {

constexpr std::string_view kCode = ".code";

// The mnemonics of the machine and ".code": the words a line may start with
// besides macro names and labels.
constexpr std::array<std::string_view, kMnemonics.size() + 1> kReserved = [] {
  std::array<std::string_view, kMnemonics.size() + 1> words{};
  for (std::size_t i = 0; i < kMnemonics.size(); ++i) words[i] = kMnemonics[i].name;
  words.back() = kCode;
  return words;
}();

// A word of two to five characters, folded to upper case, in the bytes of a
// number, so that the check for a reserved word on every line of the
// source compares numbers.
constexpr std::uint64_t packed(std::string_view word) {
  std::uint64_t bits = word.size();
  for (char c : word) bits = bits << 8 | static_cast<unsigned char>(fold_case(c));
  return bits;
}

// The packed words in a table of 64 slots, each at the top six bits of its
// product with a constant that gives each word a slot of its own, so a name
// is looked up with one multiplication and one comparison.
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15u;
constexpr std::size_t slot_of(std::uint64_t bits) {
  return static_cast<std::size_t>((bits * kSpread) >> 58);
}
constexpr std::array<std::uint64_t, 64> kReservedSlots = [] {
  std::array<std::uint64_t, 64> slots{};
  for (std::string_view word : kReserved) slots[slot_of(packed(word))] = packed(word);
  return slots;
}();
static_assert([] {
  for (std::string_view word : kReserved) {
    if (kReservedSlots[slot_of(packed(word))] != packed(word)) return false;
  }
  return true;
}());

Origin with_token(Origin at, Columns token) {
  at.token = token;
  return at;
}

}  // namespace

bool is_reserved_word(std::string_view name) {
  // Two to five characters: a longer or shorter name is none of them.
  if (name.size() < 2 || name.size() > 5) return false;
  std::uint64_t bits = packed(name);
  return kReservedSlots[slot_of(bits)] == bits;
}

// A line the read cut is told of once its rest has been read as a line of
// its own: a last line of exactly 79 characters is cut by nothing. The rest
// starts where the cut is. Once for a line of the file, at its first cut,
// however many pieces it makes.
void WarningFinder::tell_cut(const Origin& at) {
  if (!on(WarningKind::long_line) || at.line.physical_line == cut_told_) return;
  cut_told_ = at.line.physical_line;
  sink_.warn({.kind = WarningKind::long_line,
              .at = with_token(at, {at.line.first_column, at.line.first_column})});
}

void WarningFinder::source_instruction(const Tables& t, const Origin& at, std::string_view mnemonic,
                                       std::string_view operand) {
  // The comment after a lone mnemonic is taken for its operand ("STOP ;
  // halt"); in a body that is a diagnostic already.
  if (is_comment(operand) && on(WarningKind::comment_as_operand)) {
    sink_.warn({.kind = WarningKind::comment_as_operand,
                .at = with_token(at, line_.token_columns(1)),
                .mnemonic = mnemonic,
                .operand = operand});
  }
  // The rest of a cut line is no line its writer meant: the cut is told.
  if (at.line.first_column > 0) return;
  if (mnemonic.empty() || is_reserved_word(mnemonic)) {
    if (!code_seen_ && equals_ignore_case(mnemonic, kCode)) {
      code_seen_ = true;
      tell_waiting(t);
    }
    return;
  }
  if (!on(WarningKind::unknown_mnemonic) && !on(WarningKind::call_before_definition)) return;
  // Before ".code" a macro of that name may still be defined.
  if (!code_seen_ && waiting_.size() < kMostWaiting) {
    auto index = static_cast<long>(waiting_.size());
    Waiting& w = waiting_.emplace_back();
    w.at = at;
    w.name.assign(mnemonic);
    w.text.assign(line_.text());
    if (is_reserved_word(operand)) w.operand.assign(operand);
    auto name_of = [this](long i) -> std::string_view {
      return waiting_[static_cast<std::size_t>(i)].name;
    };
    long first = waiting_first_.find(w.name, name_of);
    if (first < 0) {
      waiting_first_.add(w.name, index, name_of);
      waiting_last_.resize(waiting_.size(), -1);
      waiting_last_[static_cast<std::size_t>(index)] = index;
    } else {
      waiting_last_.resize(waiting_.size(), -1);
      waiting_[static_cast<std::size_t>(waiting_last_[static_cast<std::size_t>(first)])].next =
          index;
      waiting_last_[static_cast<std::size_t>(first)] = index;
    }
    return;
  }
  unknown(t, at, mnemonic, is_reserved_word(operand) ? operand : std::string_view(), {});
}

void WarningFinder::unknown(const Tables& t, const Origin& at, std::string_view mnemonic,
                            std::string_view operand, std::string_view text) {
  if (!on(WarningKind::unknown_mnemonic)) return;
  sink_.warn({.kind = WarningKind::unknown_mnemonic,
              .at = at,
              .line_text = text,
              .mnemonic = mnemonic,
              .operand = operand,
              .suggestion = suggestion(t, mnemonic)});
}

// The lines still waiting, told in order as unknown, now that no macro can
// be defined in time for them.
void WarningFinder::tell_waiting(const Tables& t) {
  for (const Waiting& w : waiting_) {
    if (!w.told) unknown(t, w.at, w.name, w.operand, w.text);
  }
  waiting_.clear();
  waiting_.shrink_to_fit();
  waiting_first_.clear();
  waiting_last_.clear();
}

std::string_view WarningFinder::suggestion(const Tables& t, std::string_view name) {
  if (suggestions_ >= kSuggestions) return {};
  ++suggestions_;
  ClosestName closest(name);
  for (std::string_view word : kReserved) closest.consider(word);
  for (const MNT& macro : macros(t)) closest.consider(macro_name(t, macro));
  suggested_.assign(closest.best());
  return suggested_;
}

void WarningFinder::label_line(const Origin& at, std::string_view placed, std::string_view passed,
                               long entry) {
  if (placed == passed || entry == 0 || !on(WarningKind::suffix_clash)) return;
  // A first entry of the name before the one the line made is an earlier
  // label of that name, which the suffix was not checked against.
  const Tables& t = *tables();
  const LABEL_ENTRY* first = find_label(t, placed);
  const LABEL_ENTRY& made = label_at(t, entry);
  if (first == nullptr || first == &made) return;
  const MNT* placing = placing_macro(t, made);
  sink_.warn({.kind = WarningKind::suffix_clash,
              .at = at,
              .macro = placing != nullptr ? macro_name(t, *placing) : std::string_view(),
              .name = placed,
              .earlier_line = first->line_no()});
}

void WarningFinder::dropped_token(const Origin& at, std::string_view token) {
  if (on(WarningKind::dropped_token) && at.line.first_column == 0) {
    sink_.warn({.kind = WarningKind::dropped_token, .at = at, .name = token});
  }
}

void WarningFinder::definition_header(const Origin& at, const MNT& macro) {
  const Tables& t = *tables();
  std::string_view name = macro_name(t, macro);
  if (!waiting_.empty() && !name.empty()) {
    auto name_of = [this](long i) -> std::string_view {
      return waiting_[static_cast<std::size_t>(i)].name;
    };
    long header = place_of(t, macro).physical_line;
    for (long i = waiting_first_.find(name, name_of); i >= 0;) {
      Waiting& w = waiting_[static_cast<std::size_t>(i)];
      if (!w.told && on(WarningKind::call_before_definition)) {
        sink_.warn({.kind = WarningKind::call_before_definition,
                    .at = w.at,
                    .line_text = w.text,
                    .macro = name,
                    .earlier_line = header});
      }
      w.told = true;
      i = w.next;
    }
  }
  std::span<const TextId> formals = parameters(t, macro);
  if (formals.size() < 2 || !on(WarningKind::duplicate_parameter)) return;
  for (std::size_t j = 1; j < formals.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      if (!equals_ignore_case(t.text(formals[i]), t.text(formals[j]))) continue;
      // "macro", the name, then the parameters.
      sink_.warn({.kind = WarningKind::duplicate_parameter,
                  .at = with_token(at, line_.token_columns(static_cast<int>(j) + 2)),
                  .macro = name,
                  .name = t.text(formals[j])});
      break;
    }
  }
}

// An operand written "#" and a digit, which no parameter is named, still
// reads as a reference: it stands for that argument of the call.
void WarningFinder::definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                                    NodeIndex) {
  const Tables& t = *tables();
  if (!on(WarningKind::literal_reference) || node.kind == NodeKind::label ||
      node.kind == NodeKind::mend || line_.text().find('#') == std::string_view::npos) {
    return;
  }
  Tokenizer tokens = line_.tokens();
  tokens.next();
  int n = 1;
  for (std::string_view token = tokens.next(); !is_missing(token); token = tokens.next(), ++n) {
    int digit = reference_digit(token);
    if (digit == 0 || digit > macro.no_of_parameters) continue;
    if (search_mnt_for_positional_index(t, token) != 0) continue;  // a parameter of that name
    sink_.warn({.kind = WarningKind::literal_reference,
                .at = with_token(at, line_.token_columns(n)),
                .macro = macro_name(t, macro),
                .name = token,
                .expected = digit});
  }
}

// A body line recorded before the macro it names was defined was taken for
// an instruction, so its arguments were not counted: told once for each
// such line, when its call passes another number than the macro takes. A
// macro calling itself is left to the stop it comes to.
void WarningFinder::nested_call(const Tables& t, const Origin& at, const CallFrame& frame) {
  if (!on(WarningKind::later_macro)) return;
  const macro_def_table& node = node_at(t, at.node);
  if (node.kind == NodeKind::call) return;
  // Defined after the body that holds the line: not the macro itself, nor
  // one before it (a label line named like that one calls it too).
  if (frame.macro->index <= call_at(at, at.depth - 1).macro->index) return;
  if (frame.argument_count == frame.macro->no_of_parameters) return;
  auto word = static_cast<std::size_t>(at.node / 64);
  if (later_told_.size() <= word) later_told_.resize(word + 1);
  std::uint64_t bit = std::uint64_t{1} << (at.node % 64);
  if ((later_told_[word] & bit) != 0) return;
  later_told_[word] |= bit;
  sink_.warn({.kind = WarningKind::later_macro,
              .at = at,
              .macro = macro_name(t, *frame.macro),
              .expected = frame.macro->no_of_parameters,
              .given = frame.argument_count,
              .earlier_line = place_of(t, *frame.macro).physical_line});
}

void WarningFinder::end_of_source(const SourceEnd& end) {
  if (tables() == nullptr) return;
  const Tables& t = *tables();
  tell_waiting(t);
  if (on(WarningKind::unknown_mnemonic)) {
    // Body lines recorded as instructions whose first token names nothing.
    for (NodeIndex i = 1; i <= node_count(t); ++i) {
      const macro_def_table& node = node_at(t, i);
      if (node.kind != NodeKind::instruction) continue;
      std::string_view mnemonic = mneumonic(t, node);
      if (mnemonic.empty() || is_reserved_word(mnemonic) || equals_ignore_case(mnemonic, "macro") ||
          find_macro(t, mnemonic) != nullptr) {
        continue;
      }
      unknown(t, {.node = i}, mnemonic, {}, {});
    }
  }
  if (end.open != nullptr && on(WarningKind::open_definition)) {
    const MNT& open = *end.open;
    SourceLine header = place_of(t, open);
    long name = header.first_column + open.name_column;
    sink_.warn({.kind = WarningKind::open_definition,
                .at = {.line = header,
                       .token = {name, name + static_cast<long>(macro_name(t, open).size())}},
                .macro = macro_name(t, open)});
  }
  if (!end.code_seen && on(WarningKind::missing_code)) {
    sink_.warn({.kind = WarningKind::missing_code});
  }
}

}  // namespace m30
