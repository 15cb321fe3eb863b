#include <memory>
#include <string>
#include <vector>

#include "console-win32.h"
#include "file_system-win32.h"
#include "platform.h"
#include "standard_streams-win32.h"
#include "wide_text-win32.h"

namespace {

struct StartupInfo {
  int new_mode;
};

}  // namespace

extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                              int expand_wildcards, StartupInfo* startup);

namespace m30 {

std::unique_ptr<Console> make_platform_console() {
  return std::make_unique<Win32Console>();
}

std::unique_ptr<StandardStreams> make_platform_streams() {
  return std::make_unique<Win32Streams>();
}

std::unique_ptr<FileSystem> make_platform_file_system() {
  return std::make_unique<Win32FileSystem>();
}

// The C runtime's argv is in the ANSI code page, which cannot hold every
// file name; its wide argv can. That comes from msvcrt's __wgetmainargs (what
// MinGW's start-up code calls for a wmain program), which splits the command
// line by the same rules as argv. Not CommandLineToArgvW: loading shell32
// for it doubled the time of a small run under Wine.
std::vector<std::string> platform_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  __wgetmainargs(&count, &wide, &environment, 0, &startup);
  if (wide == nullptr || count != argc) {
    if (argc > 1) arguments.assign(argv + 1, argv + argc);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
  return arguments;
}

}  // namespace m30
