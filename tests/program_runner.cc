#include "program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace m30_test {

namespace fs = std::filesystem;

std::string prompt_and_echo(const std::string& base) {
  return "\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR MACRO "
         "ASSEMBLY :-\n\nFILE NAME (.asm):-  Input file name is = " +
         base + ".asm ";
}

std::string program_path() {
  const char* program = getenv("M30_PROGRAM");
  return program != nullptr && *program != '\0' ? program : M30_PROGRAM;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "m30-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return "<absent>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempDir::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

namespace {

// The environment variable's value, or null when it is unset or empty.
const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A Windows program's console text has "\r\n" for each "\n" the tests
// expect. Each "\r\n" is turned back into "\n"; any other line feed would
// pass unseen that way, so a bare one fails the test. Comparing the result
// with the expected text is then the same as comparing the output with the
// expected text in CRLF form.
std::string from_crlf(const std::string& output) {
  std::string text;
  text.reserve(output.size());
  std::size_t bare = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r') && bare++ == 0) {
      ADD_FAILURE() << "a line feed without carriage return at byte " << i << " of the output";
    }
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    text += output[i];
  }
  return text;
}

// Writes input to fd and closes it; a reader that goes away early is fine.
void feed(int fd, const std::string& input) {
  std::size_t at = 0;
  while (at < input.size()) {
    ssize_t n = ::write(fd, input.data() + at, input.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

RunResult run_program(const TempDir& dir, const std::string& input) {
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  std::string program = program_path();
  const char* valgrind = setting("M30_VALGRIND");
  const char* wrapper = setting("M30_PROGRAM_WRAPPER");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    if (valgrind != nullptr) {
      execlp("valgrind", "valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
             "--errors-for-leak-kinds=all", "--show-leak-kinds=all",
             "--suppressions=" M30_VALGRIND_SUPPRESSIONS, program.c_str(),
             static_cast<char*>(nullptr));
    } else if (wrapper != nullptr) {
      execlp(wrapper, wrapper, program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // The input is tiny (a file name), so it fits the pipe before the program reads.
  signal(SIGPIPE, SIG_IGN);
  feed(in_pipe[1], input);
  RunResult result;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (setting("M30_EXPECT_CRLF") != nullptr) result.output = from_crlf(result.output);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace m30_test
