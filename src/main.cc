// macro_30: the single pass macro processor, run at the console.

#include <cstdio>

#include "driver.h"
#include "platform.h"

int main() {
  auto console = m30::make_platform_console();
  auto files = m30::make_platform_file_system();
  int status = m30::run_macro_30(*console, *files);
  std::fflush(stdout);
  return status;
}
