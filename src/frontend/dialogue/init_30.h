// The opening dialogue: asks for the base name, opens NAME.asm and creates
// (or empties) the intermediate file NAME_1.asm.
#pragma once

#include <cstddef>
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

// The dialogue's output, in the current directory.
inline constexpr const char* kOutputFileName = "aa.yy";

// The longest base name taken; a longer one is the open error.
constexpr std::size_t kMaxBaseName = 4096;

// Reads the base name as typed into *name: without its line end, cut at a NUL
// byte; end of input counts as an empty name. No more than kMaxBaseName + 2
// bytes of the line are read (room for the name and "\r\n"), and the rest
// of a longer line is left unread. Returns false when the name is longer than
// kMaxBaseName bytes, with its first kMaxBaseName bytes in *name. A name cut
// short by a NUL byte in the bytes read is taken, however long its line.
bool read_base_name(Console& console, std::string* name);

// Clears the screen, prompts for the base name, opens the source and creates
// the intermediate file. Returns the open source; a file that cannot be
// opened, a base name that is too long, and a source that is aa.yy itself
// (under any name or link, which replacing aa.yy would lose) is the fatal
// stop open_error, with nothing created or emptied.
std::unique_ptr<ByteSource> open_files(Console& console, FileSystem& files, FileNames* names);

// Returns when the file was opened; otherwise the fatal stop open_error.
void test_file(bool opened);

}  // namespace m30
