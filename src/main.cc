// macro_30: the single pass macro processor, run at the console.

#include <cstdio>

#include "console-posix.h"
#include "driver.h"
#include "file_system-posix.h"

int main() {
  m30::PosixConsole console;
  m30::PosixFileSystem files;
  int status = m30::run_macro_30(console, files);
  std::fflush(stdout);
  return status;
}
