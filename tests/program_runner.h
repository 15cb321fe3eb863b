// Runs the built macro_30 in a fresh temporary directory, the way a user
// would: the base name piped on standard input, standard output captured.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace m30_test {

// What the program prints before it opens the source: the prompt, then the
// echo of the source name made from base.
std::string prompt_and_echo(const std::string& base);

// The source lines, each ended by a line feed.
std::string lines(std::initializer_list<std::string> text);

// A text as aa.yy holds it: every line feed as CR LF.
std::string crlf(const std::string& text);

// The path of the built program under test (set by the build).
std::string program_path();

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
  std::string output;  // every byte written to standard output
  std::string error;   // every byte written to standard error
  int status = -1;     // exit status, or 128 + signal
};

// Runs program_path() in dir with the arguments and input on standard input;
// under valgrind when M30_VALGRIND is set in the environment. When
// M30_DUMP_SOURCES names a directory, the *.asm files of a dialogue run (no
// arguments) are first copied there, each beside a NAME.input file holding
// input.
RunResult run_program(const TempDir& dir, const std::string& input,
                      const std::vector<std::string>& args = {});

}  // namespace m30_test
