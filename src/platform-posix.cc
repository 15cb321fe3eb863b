#include <memory>

#include "console-posix.h"
#include "file_system-posix.h"
#include "platform.h"

namespace m30 {

std::unique_ptr<Console> make_platform_console() {
  return std::make_unique<PosixConsole>();
}

std::unique_ptr<FileSystem> make_platform_file_system() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace m30
