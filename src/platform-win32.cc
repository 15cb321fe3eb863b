#include <memory>

#include "console-win32.h"
#include "file_system-win32.h"
#include "platform.h"

namespace m30 {

std::unique_ptr<Console> make_platform_console() {
  return std::make_unique<Win32Console>();
}

std::unique_ptr<FileSystem> make_platform_file_system() {
  return std::make_unique<Win32FileSystem>();
}

}  // namespace m30
