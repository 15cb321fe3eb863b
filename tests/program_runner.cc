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
  return M30_PROGRAM;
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

// With M30_DUMP_SOURCES naming a directory, copies every *.asm file of dir
// there under a fresh name, with the typed input beside it in NAME.input, so
// the differential check can replay the run. The name starts with the test's.
void dump_sources(const TempDir& dir, const std::string& input) {
  const char* target = getenv("M30_DUMP_SOURCES");
  if (target == nullptr || *target == '\0') return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string stem =
      test == nullptr ? "run" : std::string(test->test_suite_name()) + "." + test->name();
  std::replace(stem.begin(), stem.end(), '/', '_');
  static int serial = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !name.ends_with(".asm")) continue;
    std::string fresh = stem + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fs::copy_file(entry.path(), fs::path(target) / (fresh + ".asm"));
    std::ofstream(fs::path(target) / (fresh + ".input"), std::ios::binary) << input;
  }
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
  dump_sources(dir, input);
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  std::string program = program_path();
  const char* valgrind = getenv("M30_VALGRIND");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    if (valgrind != nullptr && *valgrind != '\0') {
      execlp("valgrind", "valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
             "--errors-for-leak-kinds=all", "--show-leak-kinds=all",
             "--suppressions=" M30_VALGRIND_SUPPRESSIONS, program.c_str(),
             static_cast<char*>(nullptr));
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
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace m30_test
