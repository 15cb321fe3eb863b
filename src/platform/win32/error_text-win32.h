// The system's own words for a Windows error code, for messages of the form
// "PATH: REASON".
#pragma once

#include <string>

namespace m30 {

// ERROR_DIRECTORY_NOT_SUPPORTED, which not every SDK's headers name: the
// reason given for a directory where a file is wanted.
constexpr unsigned long kErrorDirectoryNotSupported = 336;

// The text of code (a GetLastError value) in the user's language, in UTF-8,
// on one line and without the closing period: "Access is denied". A code
// the system has no text for gives "system error N".
std::string system_error_text(unsigned long code);

}  // namespace m30
