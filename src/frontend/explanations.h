// The texts of --explain: the cause and the fix of each diagnostic, fatal
// stop and warning, with an example. Constant prose; pure.
#pragma once

#include <string_view>

#include "error_30.h"
#include "fatal.h"
#include "warning.h"

namespace m30 {

// The first and last numbers --explain takes: the diagnostics' and then the
// fatal stops'.
constexpr int kFirstExplained = kFirstDiagnostic;
constexpr int kLastExplained = kLastFatalNumber;
static_assert(kFirstFatalNumber == kLastDiagnostic + 1,
              "the stops are numbered after the diagnostics");

// The cause and the fix of diagnostic or fatal stop n, with an example, as a
// few paragraphs ending in '\n'; for a diagnostic it starts with the
// dialogue's message for n, for a stop with the dialogue's message of the
// stop. Empty for n outside kFirstExplained..kLastExplained.
std::string_view explain_text(int n);

// The cause and the fix of a warning, with an example, as explain_text's
// are; for --explain NAME.
std::string_view warning_explanation(WarningKind kind);

}  // namespace m30
