// The language server as an editor starts it: macro_30 --lsp on pipes, with
// the client's bytes on standard input, and a client that may go away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "program_runner.h"

namespace m30_test {
namespace {

std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Served {
  std::string output;
  std::string error;
  int status = -1;  // exit status, or 128 + signal
};

// Runs the server with input on standard input; with client_reads false, its
// standard output is a pipe whose reading end is closed before it starts.
Served serve(const std::string& input, bool client_reads) {
  TempDir dir;
  dir.write("in", input);
  int out[2];
  int err[2];
  Served served;
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "pipe failed";
    return served;
  }
  std::vector<std::string> words = program_words();
  words.push_back("--lsp");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string in_path = (dir.path() / "in").string();
  if (!client_reads) close(out[0]);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);  // as an editor would leave it
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  auto drain = [](int fd, std::string* into) {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      into->append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  };
  if (client_reads) drain(out[0], &served.output);
  drain(err[0], &served.error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  served.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return served;
}

TEST(LanguageServerProcess, EndsWithItsStatusWhenTheClientGoesAway) {
  // A request before initialize is answered with an error; exit without
  // shutdown gives 1.
  const std::string input = framed(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})") +
                            framed(R"({"jsonrpc":"2.0","method":"exit"})");
  const std::string answer =
      framed(R"({"error":{"code":-32002,"message":"initialize was not received yet"},"id":1,)"
             R"("jsonrpc":"2.0"})");
  struct Case {
    std::string name;
    std::string input;
    bool client_reads;
    Served expected;
  };
  const std::vector<Case> cases = {
      {"a client that reads", input, true, {answer, "", 1}},
      {"the input ends", "", true, {"", "", 1}},
      // The answer cannot be written: the server ends, not by SIGPIPE.
      {"a client that no longer reads", input, false, {"", "", 1}},
  };
  for (const Case& c : cases) {
    Served got = serve(c.input, c.client_reads);
    EXPECT_EQ(got.output, c.expected.output) << c.name;
    EXPECT_EQ(got.error, c.expected.error) << c.name;
    EXPECT_EQ(got.status, c.expected.status) << c.name;
  }
}

}  // namespace
}  // namespace m30_test
