// Runs the built macro_30 in a fresh temporary directory, the way a user
// would: the base name piped on standard input, standard output captured.
#pragma once

#include <filesystem>
#include <string>

namespace m30_test {

// What the program prints before it opens the source: the prompt, then the
// echo of the source name made from base.
std::string prompt_and_echo(const std::string& base);

// The path of the program under test: M30_PROGRAM from the environment, or
// else the one the build made.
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
  int status = -1;     // exit status, or 128 + signal
};

// Runs program_path() in dir with input on standard input. Settings from the
// environment: M30_VALGRIND (any value) runs it under valgrind;
// M30_PROGRAM_WRAPPER=CMD runs "CMD PROGRAM" instead (wine64 for a Windows
// build); M30_EXPECT_CRLF=1 expects "\r\n" on the console wherever the
// tests expect "\n", and gives the output back with "\n" (see from_crlf).
RunResult run_program(const TempDir& dir, const std::string& input);

}  // namespace m30_test
