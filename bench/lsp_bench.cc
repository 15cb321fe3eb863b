// Times the language server from a change to its diagnostics: starts
// "PROGRAM --lsp" on pipes, opens SOURCE, then sends ROUNDS changes of the
// whole text (in turn the source with an error added at its end and the
// source as it is) and measures, for each, the time from the change's last
// byte written to the publishDiagnostics of that version read back. Prints
// the median, the 90th percentile and the largest, in milliseconds, and the
// same for one open of RUNAWAY, a source that runs away, if given.
//
// With --load, the server under load: opens DOCUMENTS documents (each the
// text of SOURCE, under a name of its own) and then types into the first for
// SECONDS seconds: one character at a time at the start of its last line,
// each a change of the whole text, waiting for its diagnostics, and a hover
// on the typed line after every tenth. Prints the time to open them all, the
// median, 99th percentile and largest time of each kind of answer, and the
// server's peak resident memory.
//
// With --long-line, one document of a single line of BYTES bytes of
// two-byte letters ("LOAD \u00e9t\u00e9 " over and over) for each size given:
// the time from its open to its diagnostics, to the semantic tokens of the
// whole line, and to a hover at its end.
//
//   lsp_bench PROGRAM SOURCE ROUNDS [RUNAWAY]
//   lsp_bench --load PROGRAM SOURCE DOCUMENTS SECONDS
//   lsp_bench --long-line PROGRAM BYTES...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int to_server = -1;
int from_server = -1;
std::string pending;  // bytes read from the server and not yet taken

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

void start(const char* program) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) die("pipe");
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(program, program, "--lsp", static_cast<char*>(nullptr));
    die("exec");
  }
  close(in[0]);
  close(out[1]);
  to_server = in[1];
  from_server = out[0];
}

// A JSON string literal of text.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        q += "\\\"";
        break;
      case '\\':
        q += "\\\\";
        break;
      case '\n':
        q += "\\n";
        break;
      case '\r':
        q += "\\r";
        break;
      case '\t':
        q += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          q += hex;
        } else {
          q += c;
        }
    }
  }
  return q + "\"";
}

void send(const std::string& body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (std::size_t at = 0; at < framed.size();) {
    ssize_t n = write(to_server, framed.data() + at, framed.size() - at);
    if (n <= 0) die("write");
    at += static_cast<std::size_t>(n);
  }
}

std::string next_message() {
  while (true) {
    std::size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::size_t length = std::stoul(pending.substr(pending.find(':') + 1, end));
      if (pending.size() >= end + 4 + length) {
        std::string body = pending.substr(end + 4, length);
        pending.erase(0, end + 4 + length);
        return body;
      }
    }
    char buffer[1 << 16];
    ssize_t n = read(from_server, buffer, sizeof buffer);
    if (n <= 0) die("read");
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits for the diagnostics of that version; returns how many it held
// (errors and warnings).
int wait_diagnostics(int version) {
  // The version is the last member of the params, as the server writes them.
  std::string wanted = "\"version\":" + std::to_string(version) + "}";
  while (true) {
    std::string m = next_message();
    if (m.find("textDocument/publishDiagnostics") == std::string::npos) continue;
    if (m.find(wanted) == std::string::npos) continue;
    int count = 0;
    for (std::size_t at = m.find("\"severity\""); at != std::string::npos;
         at = m.find("\"severity\"", at + 1)) {
      ++count;
    }
    return count;
  }
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The time at that fraction of the sorted times.
double at_fraction(const std::vector<double>& sorted, std::size_t per, std::size_t of) {
  return sorted[std::min(sorted.size() - 1, sorted.size() * per / of)];
}

void report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-34s %6zu %9.2f %9.2f %9.2f\n", what, times.size(), times[times.size() / 2],
              at_fraction(times, 9, 10), times.back());
}

void report_p99(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-34s %6zu %9.2f %9.2f %9.2f\n", what, times.size(), times[times.size() / 2],
              at_fraction(times, 99, 100), times.back());
}

const std::string kUri = "file:///bench.asm";

void open(const std::string& text, int version, const std::string& uri = kUri) {
  send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
       uri + R"(","languageId":"macro30","version":)" + std::to_string(version) + R"(,"text":)" +
       quoted(text) + "}}}");
}

void change(const std::string& text, int version) {
  send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
       kUri + R"(","version":)" + std::to_string(version) + R"(},"contentChanges":[{"text":)" +
       quoted(text) + "}]}}");
}

// Waits for the response to request id.
void wait_response(int id) {
  std::string wanted = "\"id\":" + std::to_string(id) + ",";
  while (next_message().find(wanted) == std::string::npos) {
  }
}

// Ends the server and gives its peak resident memory in KiB (0 if it did
// not end well).
long shut_down() {
  send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  wait_response(2);
  send(R"({"jsonrpc":"2.0","method":"exit"})");
  int status = 0;
  rusage usage{};
  if (wait4(-1, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return usage.ru_maxrss;
}

int load(char** argv) {
  start(argv[0]);
  std::string source = read_file(argv[1]);
  int documents = std::atoi(argv[2]);
  double seconds = std::atof(argv[3]);
  send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  next_message();
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");

  // The typed document is kBenchUri; the others are named after their number.
  auto opened = Clock::now();
  open(source, 1);
  wait_diagnostics(1);
  for (int i = 1; i < documents; ++i) {
    open(source, 1, "file:///bench" + std::to_string(i) + ".asm");
    wait_diagnostics(1);
  }
  double open_ms = ms(Clock::now() - opened);

  // Typed at the start of the last line, so that every line before it is
  // analysed again and its line number is known.
  std::size_t last_line_start = source.rfind('\n', source.size() - 2) + 1;
  long last_line = std::count(source.begin(), source.end(), '\n') - 1;
  const std::string typed = "LOAD x ; ";
  std::vector<double> changes, hovers;
  std::string text = source;
  int version = 1;
  int id = 10;
  auto typing = Clock::now();
  while (ms(Clock::now() - typing) < seconds * 1000) {
    char c = typed[changes.size() % typed.size()];
    text.insert(last_line_start + changes.size() % 60, 1, c);
    if (changes.size() % 60 == 59) text = source;  // the line gets no longer
    ++version;
    auto sent = Clock::now();
    change(text, version);
    wait_diagnostics(version);
    changes.push_back(ms(Clock::now() - sent));
    if (changes.size() % 10 == 0) {
      ++id;
      sent = Clock::now();
      send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"textDocument/hover","params":{"textDocument":{"uri":")" + kUri +
           R"("},"position":{"line":)" + std::to_string(last_line) + R"(,"character":1}}})");
      wait_response(id);
      hovers.push_back(ms(Clock::now() - sent));
    }
  }
  long peak = shut_down();
  std::printf("%d documents of %zu bytes opened in %.0f ms; typed for %.0f s\n", documents,
              source.size(), open_ms, seconds);
  std::printf("%-34s %6s %9s %9s %9s\n", "case", "runs", "median", "p99", "max");
  report_p99("keystroke -> diagnostics (ms)", changes);
  report_p99("hover (ms)", hovers);
  std::printf("peak resident memory of the server: %.1f MiB\n", static_cast<double>(peak) / 1024);
  return peak > 0 ? 0 : 1;
}

int long_line(int sizes, char** argv) {
  start(argv[0]);
  send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  next_message();
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  std::printf("%-12s %12s %12s %12s\n", "line bytes", "open (ms)", "tokens (ms)", "hover (ms)");
  int id = 10;
  for (int i = 1; i <= sizes; ++i) {
    std::size_t bytes = std::strtoul(argv[i], nullptr, 10);
    const std::string piece = "LOAD \xc3\xa9t\xc3\xa9 ";  // 9 UTF-16 units
    std::string line;
    while (line.size() + piece.size() <= bytes) line += piece;
    std::string uri = "file:///long" + std::to_string(i) + ".asm";
    auto sent = Clock::now();
    open(".code\n" + line + "\n", 1, uri);
    wait_diagnostics(1);
    double opened = ms(Clock::now() - sent);
    sent = Clock::now();
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(++id) +
         R"(,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":")" + uri +
         R"("}}})");
    wait_response(id);
    double tokens = ms(Clock::now() - sent);
    sent = Clock::now();
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(++id) +
         R"(,"method":"textDocument/hover","params":{"textDocument":{"uri":")" + uri +
         R"("},"position":{"line":1,"character":)" +
         std::to_string(line.size() / piece.size() * 9 - 3) + "}}}");
    wait_response(id);
    double hover = ms(Clock::now() - sent);
    std::printf("%-12zu %12.2f %12.2f %12.2f\n", line.size(), opened, tokens, hover);
  }
  return shut_down() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--load") return load(argv + 2);
  if (argc >= 4 && std::string(argv[1]) == "--long-line") return long_line(argc - 3, argv + 2);
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: lsp_bench PROGRAM SOURCE ROUNDS [RUNAWAY]\n"
                 "       lsp_bench --load PROGRAM SOURCE DOCUMENTS SECONDS\n"
                 "       lsp_bench --long-line PROGRAM BYTES...\n");
    return 2;
  }
  start(argv[1]);
  std::string source = read_file(argv[2]);
  int rounds = std::atoi(argv[3]);
  std::string broken = source + "P0:\n";  // a program label placed twice: diagnostic 13

  send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  next_message();
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  int version = 1;
  open(source, version);
  int clean = wait_diagnostics(version);  // its warnings

  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const std::string& text = i % 2 == 0 ? broken : source;
    ++version;
    auto sent = Clock::now();
    change(text, version);
    int found = wait_diagnostics(version);
    times.push_back(ms(Clock::now() - sent));
    if (found != clean + (i % 2 == 0 ? 1 : 0)) {
      std::fprintf(stderr, "lsp_bench: version %d had %d diagnostics\n", version, found);
      return 1;
    }
  }
  std::printf("%-34s %6s %9s %9s %9s\n", "case", "runs", "median", "p90", "max");
  report("change -> diagnostics (ms)", times);

  if (argc > 4) {
    std::string runaway = read_file(argv[4]);
    std::vector<double> stops;
    for (int i = 0; i < std::max(1, rounds / 10); ++i) {
      ++version;
      auto sent = Clock::now();
      change(runaway, version);
      wait_diagnostics(version);
      stops.push_back(ms(Clock::now() - sent));
    }
    report("runaway change -> diagnostics (ms)", stops);
  }

  send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  next_message();
  send(R"({"jsonrpc":"2.0","method":"exit"})");
  int status = 0;
  wait(&status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
