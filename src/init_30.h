// The opening dialogue: asks for the base name, opens NAME.asm and creates
// (or empties) the intermediate file NAME_1.asm.
#pragma once

#include <memory>
#include <string>

#include "console.h"
#include "file_system.h"

namespace m30 {

// The file names made from the base name the user typed.
struct FileNames {
  std::string input_file_name;  // NAME.asm
  std::string inter_file_name;  // NAME_1.asm
};

// The base name as typed: without its line end, cut at a NUL byte. End of
// input counts as an empty name.
std::string read_base_name(Console& console);

// Clears the screen, prompts for the base name, opens the source and creates
// the intermediate file. Returns the open source; a file that cannot be
// opened is the fatal stop open_error.
std::unique_ptr<ByteSource> open_files(Console& console, FileSystem& files, FileNames* names);

// Returns when the file was opened; otherwise the fatal stop open_error.
void test_file(bool opened);

}  // namespace m30
