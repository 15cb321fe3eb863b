#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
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

namespace {

wchar_t folded(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether name matches pattern as a POSIX shell matches a file name: '*'
// any run of characters, '?' any one, the rest itself (in any letter case,
// as Windows compares names); a name that starts with '.' only a pattern
// that does. The system's own search matches more: the short 8.3 names too,
// so that "*.asm" finds "p.asmx" and "p.asm~" through theirs. Linear: '*'
// takes back only to where the last '*' stood.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  if (!name.empty() && name[0] == L'.' && (pattern.empty() || pattern[0] != L'.')) return false;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || folded(pattern[p]) == folded(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// A Windows shell hands "*.asm" to the program as typed, where a POSIX shell
// puts the names that match in its place. So that "macro_30 *.asm" comes to
// the same on both, an argument with '*' or '?', which no Windows file name
// holds, is replaced by the names that match it as a POSIX shell matches
// them, sorted; one that matches nothing stays as typed.
void add_expanded(const std::wstring& argument, std::vector<std::string>* arguments) {
  if (argument.find_first_of(L"*?") == std::wstring::npos) {
    arguments->push_back(to_utf8(argument));
    return;
  }
  std::size_t folder_end = argument.find_last_of(L"\\/:");
  std::wstring folder = folder_end == std::wstring::npos ? L"" : argument.substr(0, folder_end + 1);
  std::wstring_view pattern = std::wstring_view(argument).substr(folder.size());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(argument.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, 0);
  std::vector<std::wstring> names;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring_view name(found.cFileName);
      if (name != L"." && name != L".." && matches(pattern, name)) {
        names.push_back(folder + found.cFileName);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (names.empty()) {
    arguments->push_back(to_utf8(argument));
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::wstring& name : names) arguments->push_back(to_utf8(name));
}

}  // namespace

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
  for (int i = 1; i < count; ++i) add_expanded(wide[i], &arguments);
  return arguments;
}

}  // namespace m30
