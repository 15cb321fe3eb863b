/*
 * Turns the typed base name into the two file names, stores them through names, and opens the
 * source before it creates the intermediate file. A file that fails to open ends the dialogue with
 * a thrown FatalStop, so a normal return hands the caller an open source that it owns.
 */
#include "init_30.h"

#include "fatal.h"

namespace m30 {

std::string read_base_name(Console& console) {
  std::string name;
  if (!console.read_line(&name)) return {};
  if (!name.empty() && name.back() == '\n') name.pop_back();
  // The line feed goes first, which leaves the CR of a CR LF ending last: "PROG\r\n" becomes
  // "PROG".
  if (!name.empty() && name.back() == '\r') name.pop_back();
  std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  return name;
}

void test_file(bool opened) {
  if (!opened) throw FatalStop{FatalKind::open_error};
}

std::unique_ptr<ByteSource> open_files(Console& console, FileSystem& files, FileNames* names) {
  console.clear_screen();
  console.print(
      "\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR MACRO "
      "ASSEMBLY :-\n\nFILE NAME (.asm):-  ");
  std::string base = read_base_name(console);
  names->inter_file_name = base + "_1.asm";
  names->input_file_name = base + ".asm";
  console.print("Input file name is = " + names->input_file_name + " ");

  // The source is opened first, so a missing source leaves no NAME_1.asm behind.
  std::unique_ptr<ByteSource> input_file = files.open_source(names->input_file_name);
  // Has to throw before the next line, which dereferences input_file.
  test_file(input_file != nullptr);
  test_file(files.create_empty(names->inter_file_name, *input_file));
  return input_file;
}

}  // namespace m30
