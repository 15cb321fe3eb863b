#include "console-win32.h"

#include <windows.h>

#include <cstdio>

#include "console_text-win32.h"
#include "wide_text-win32.h"

namespace m30 {

namespace {

// The console mode to put back when a control event ends the program during
// a key wait. Only one wait is ever in progress, so file-scope state is
// enough; it is set before the handler is installed.
HANDLE guarded_input = nullptr;
DWORD guarded_mode = 0;

// Runs on a thread of its own when Ctrl-C, Ctrl-Break or the closing of the
// window arrives. Puts the mode back, then lets the event take its course
// (for the default handler: the process ends).
BOOL WINAPI restore_mode_on_control_event(DWORD) {
  SetConsoleMode(guarded_input, guarded_mode);
  return FALSE;
}

bool is_modifier_key(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// Reads input events until a key goes down; returns at once when the
// console cannot be read.
void read_key_press(HANDLE input) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (key.bKeyDown && !is_modifier_key(key.wVirtualKeyCode)) return;
  }
}

}  // namespace

Win32Console::Win32Console()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_is_console_(is_console(input_)),
      output_is_console_(is_console(output_)) {}

void Win32Console::clear_screen() {
  if (!output_is_console_) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD home = {0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, L' ', cells, home, &done);
  FillConsoleOutputAttribute(output_, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(output_, home);
}

void Win32Console::print(std::string_view text) {
  if (text.empty()) return;
  if (!output_is_console_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  write_console_text(output_, text);
}

bool Win32Console::read_line(std::string* line, std::size_t limit) {
  std::fflush(stdout);
  line->clear();
  if (limit == 0) limit = 1;
  if (!input_is_console_) {
    while (line->size() < limit) {
      int c = std::getc(stdin);
      if (c == EOF) return !line->empty();
      line->push_back(static_cast<char>(c));
      if (c == '\n') return true;
    }
    return true;
  }
  // The console hands over the line once Enter is pressed; a long one comes
  // in several reads. A UTF-16 unit takes at most 3 bytes in UTF-8.
  std::wstring typed;
  wchar_t buffer[256];
  while (typed.size() < limit) {
    DWORD count = 0;
    if (!ReadConsoleW(input_, buffer, sizeof buffer / sizeof buffer[0], &count, nullptr) ||
        count == 0) {
      break;
    }
    typed.append(buffer, count);
    if (typed.back() == L'\n' || to_utf8(typed).size() >= limit) break;
  }
  if (!typed.empty() && typed.front() == L'\x1a') return false;
  *line = to_utf8(typed);
  if (line->size() > limit) line->resize(limit);
  return !line->empty();
}

void Win32Console::wait_key() {
  std::fflush(stdout);
  DWORD saved = 0;
  if (!input_is_console_ || !GetConsoleMode(input_, &saved)) {
    std::getc(stdin);
    return;
  }
  guarded_input = input_;
  guarded_mode = saved;
  BOOL guarded = SetConsoleCtrlHandler(restore_mode_on_control_event, TRUE);
  // If the mode cannot be set the wait still happens: key events are read
  // whatever the mode.
  SetConsoleMode(input_, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  read_key_press(input_);
  SetConsoleMode(input_, saved);
  if (guarded) SetConsoleCtrlHandler(restore_mode_on_control_event, FALSE);
}

}  // namespace m30
