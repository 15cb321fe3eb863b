// Diagnostics: the numbered messages about errors in the source.
#pragma once

#include <string>

namespace m30 {

struct MacroState;

// The message of diagnostic err_num with line_no in it ("%03d"), or an empty
// string for a number outside the catalogue.
std::string error_message(long line_no, int err_num);

// Records that the source has an error (error_flag) and prints the message.
// The pass goes on.
void report_error(MacroState& s, long line_no, int err_num);

}  // namespace m30
