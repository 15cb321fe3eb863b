#include "program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace m30_test {

namespace fs = std::filesystem;

namespace {

// The environment variable's value, or null when it is unset or empty.
const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::string prompt_and_echo(const std::string& base) {
  return "\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR MACRO "
         "ASSEMBLY :-\n\nFILE NAME (.asm):-  Input file name is = " +
         base + ".asm ";
}

std::string lines(std::initializer_list<std::string> text) {
  std::string joined;
  for (const auto& line : text) joined += line + "\n";
  return joined;
}

std::string crlf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

std::vector<std::pair<std::string, std::string>> shipped_sources() {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const char* folder : {"examples", "fuzz/corpus"}) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(M30_SOURCE_DIR) / folder)) {
      if (entry.path().extension() == ".asm") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      sources.emplace_back(path.string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  return sources;
}

std::string program_path() {
  const char* program = setting("M30_PROGRAM");
  return program != nullptr ? program : M30_PROGRAM;
}

std::vector<std::string> program_words() {
  std::vector<std::string> words;
  if (const char* wrapper = setting("M30_PROGRAM_WRAPPER")) words.push_back(wrapper);
  words.push_back(program_path());
  return words;
}

std::string program_command() {
  std::string command;
  for (const std::string& word : program_words()) {
    if (!command.empty()) command += ' ';
    command += '\'';
    command += word;
    command += '\'';
  }
  return command;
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

// A Windows program's console text has "\r\n" for each "\n" the tests
// expect. Each "\r\n" is turned back into "\n"; any other line feed would
// pass unseen that way, so a bare one fails the test. Comparing the result
// with the expected text is then the same as comparing the output with the
// expected text in CRLF form.
std::string from_crlf(const std::string& output, const char* stream) {
  std::string text;
  text.reserve(output.size());
  std::size_t bare = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r') && bare++ == 0) {
      ADD_FAILURE() << "a line feed without carriage return at byte " << i << " of " << stream;
    }
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    text += output[i];
  }
  return text;
}

}  // namespace

std::string console_text(const std::string& bytes, const char* stream) {
  return setting("M30_EXPECT_CRLF") != nullptr ? from_crlf(bytes, stream) : bytes;
}

namespace {

// With M30_DUMP_SOURCES naming a directory, copies every *.asm file of dir
// there under a fresh name, with the typed input beside it in NAME.input, so
// the differential check can replay the run. The name starts with the test's.
void dump_sources(const TempDir& dir, const std::string& input) {
  const char* target = setting("M30_DUMP_SOURCES");
  if (target == nullptr) return;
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

// Moves the input into the program and its two outputs out of it, all at
// once, so that no pipe fills up while another is waited on.
void exchange(int in_fd, const std::string& input, int out_fd, int err_fd, RunResult* result) {
  std::size_t fed = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  char buffer[65536];
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    int in_at = -1, out_at = -1, err_at = -1;
    if (in_fd >= 0) fds[in_at = static_cast<int>(count++)] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[out_at = static_cast<int>(count++)] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[err_at = static_cast<int>(count++)] = {err_fd, POLLIN, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (in_at >= 0 && fds[in_at].revents != 0) {
      ssize_t n = ::write(in_fd, input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      // Done, or a reader that went away early: either way the input ends.
      if (fed == input.size() || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        close(in_fd);
        in_fd = -1;
      }
    }
    for (auto [at, fd, text] : {std::tuple{out_at, &out_fd, &result->output},
                                std::tuple{err_at, &err_fd, &result->error}}) {
      if (at < 0 || fds[at].revents == 0) continue;
      ssize_t n = ::read(*fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(*fd);
        *fd = -1;
      } else {
        text->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
}

// One run of the command in dir, its outputs and status as they came.
RunResult run_once(const TempDir& dir, const std::string& input, std::vector<std::string> command) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  exchange(in_pipe[1], input, out_pipe[0], err_pipe[0], &result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Wine now and then ends a process at its very start with status 1, before
// a line of the program has run: nothing written, nothing made (it could
// not map its shared user data where address-space randomization had put
// the loader's heap; scripts/build-windows.sh turns randomization off where
// it can). This program never ends so, since a failed run says why on
// standard error and the dialogue begins with its banner; under a wrapper
// such a run is made once more, and the test's own standard error says so.
bool wrapper_lost_the_start(const RunResult& run) {
  return run.status == 1 && run.output.empty() && run.error.empty();
}

}  // namespace

RunResult run_program(const TempDir& dir, const std::string& input,
                      const std::vector<std::string>& args) {
  if (args.empty()) dump_sources(dir, input);  // a dialogue run, which the check replays
  const char* wrapper = setting("M30_PROGRAM_WRAPPER");
  std::vector<std::string> command;
  if (setting("M30_VALGRIND") != nullptr) {
    wrapper = nullptr;
    command = {"valgrind",
               "-q",
               "--error-exitcode=99",
               "--leak-check=full",
               "--errors-for-leak-kinds=all",
               "--show-leak-kinds=all",
               "--suppressions=" M30_VALGRIND_SUPPRESSIONS,
               program_path()};
  } else {
    command = program_words();
  }
  command.insert(command.end(), args.begin(), args.end());
  RunResult result = run_once(dir, input, command);
  if (wrapper != nullptr && wrapper_lost_the_start(result)) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr,
                 "%s.%s: %s ended the run at its start with status 1 and no output; run again\n",
                 test != nullptr ? test->test_suite_name() : "run_program",
                 test != nullptr ? test->name() : "", wrapper);
    result = run_once(dir, input, command);
  }
  result.output_bytes = result.output;
  result.output = console_text(result.output);
  result.error = console_text(result.error, "standard error");
  return result;
}

}  // namespace m30_test
