// Runs the built macro_30 in a fresh temporary directory, the way a user
// would: the base name piped on standard input, standard output captured.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace m30_test {

// What the program prints before it opens the source: the prompt, then the
// echo of the source name made from base.
std::string prompt_and_echo(const std::string& base);

// The source lines, each ended by a line feed.
std::string lines(std::initializer_list<std::string> text);

// A text as aa.yy holds it: every line feed as CR LF.
std::string crlf(const std::string& text);

// Every shipped source that the end-to-end checks run over: the examples and
// the fuzz corpus, as (path, bytes), in a fixed order.
std::vector<std::pair<std::string, std::string>> shipped_sources();

// The path of the program under test: M30_PROGRAM from the environment, or
// else the one the build made.
std::string program_path();

// The words that start the program under test, its wrapper first if
// M30_PROGRAM_WRAPPER names one (see run_program), for a test that starts it
// itself.
std::vector<std::string> program_words();

// What a test that reads one of the program's outputs itself compares: the
// bytes as they came, or with M30_EXPECT_CRLF their text (see run_program);
// stream names the output in a failure.
std::string console_text(const std::string& bytes, const char* stream = "standard output");

// The program as words for a shell: "'PROGRAM'", or "'CMD' 'PROGRAM'" with
// M30_PROGRAM_WRAPPER=CMD (see run_program).
std::string program_command();

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  // The file's bytes, or "<absent>" when there is no such file.
  std::string read(const std::string& name) const;
  // The names in the directory, sorted and joined by blanks.
  std::string listing() const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  std::string output;        // every byte written to standard output, as text
  std::string error;         // every byte written to standard error, as text
  int status = -1;           // exit status, or 128 + signal
  std::string output_bytes;  // standard output as it came (for -o -: the aa.yy bytes)
};

// Runs program_path() in dir with the arguments and input on standard input.
// Settings from the environment: M30_VALGRIND (any value) runs it under
// valgrind; M30_PROGRAM_WRAPPER=CMD runs "CMD PROGRAM ARGS..." instead
// (wine64 for a Windows build), and once more when the wrapper ended it at
// its start with status 1 and nothing written (see wrapper_lost_the_start);
// M30_EXPECT_CRLF=1 expects "\r\n" on both
// outputs wherever the tests expect "\n", and gives output and error back
// with "\n" (see from_crlf); output_bytes stays as it came. When
// M30_DUMP_SOURCES names a directory, the *.asm files of a dialogue run (no
// arguments) are first copied there, each beside a NAME.input file holding
// input.
RunResult run_program(const TempDir& dir, const std::string& input,
                      const std::vector<std::string>& args = {});

}  // namespace m30_test
