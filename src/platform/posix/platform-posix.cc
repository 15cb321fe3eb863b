#include <memory>
#include <string>
#include <vector>

#include "console-posix.h"
#include "file_system-posix.h"
#include "platform.h"
#include "standard_streams-posix.h"

namespace m30 {

std::unique_ptr<Console> make_platform_console() {
  return std::make_unique<PosixConsole>();
}

std::unique_ptr<StandardStreams> make_platform_streams() {
  return std::make_unique<PosixStreams>();
}

std::unique_ptr<FileSystem> make_platform_file_system() {
  return std::make_unique<PosixFileSystem>();
}

std::vector<std::string> platform_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace m30
