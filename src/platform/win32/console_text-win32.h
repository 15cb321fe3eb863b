// Text on a Windows console. The console API takes UTF-16, so UTF-8 text
// shows as the characters it encodes whatever the console's code page.
#pragma once

#include <string_view>

namespace m30 {

// True when handle (a HANDLE) is a console, not a file or a pipe.
bool is_console(void* handle);

// Writes the UTF-8 text to the console handle, each invalid byte as U+FFFD;
// false, with GetLastError set, when a write fails.
bool write_console_text(void* handle, std::string_view utf8);

}  // namespace m30
