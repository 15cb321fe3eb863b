#include "dialogue/init_30.h"

#include "fatal.h"

namespace m30 {

bool read_base_name(Console& console, std::string* name) {
  constexpr std::size_t kLimit = kMaxBaseName + 2;
  if (!console.read_line(name, kLimit)) {
    name->clear();
    return true;
  }
  // A line read only in part has no line end to strip; its name is taken
  // only when a NUL byte ends it within the bytes read.
  std::size_t nul = name->find('\0');
  bool whole_line = name->back() == '\n' || name->size() < kLimit;
  if (whole_line) {
    if (name->back() == '\n') name->pop_back();
    if (!name->empty() && name->back() == '\r') name->pop_back();
  }
  if (nul != std::string::npos) name->resize(nul);
  if (name->size() <= kMaxBaseName) return true;
  name->resize(kMaxBaseName);
  return false;
}

void test_file(bool opened) {
  if (!opened) throw FatalStop{FatalKind::open_error};
}

std::unique_ptr<ByteSource> open_files(Console& console, FileSystem& files, FileNames* names) {
  console.clear_screen();
  console.print(
      "\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR MACRO "
      "ASSEMBLY :-\n\nFILE NAME (.asm):-  ");
  std::string base;
  bool taken = read_base_name(console, &base);
  names->inter_file_name = base + "_1.asm";
  names->input_file_name = base + ".asm";
  console.print("Input file name is = " + names->input_file_name + " ");
  test_file(taken);

  // The source is opened first, so a missing source leaves no NAME_1.asm behind.
  std::unique_ptr<ByteSource> input_file = files.open_source(names->input_file_name, false);
  test_file(input_file != nullptr);
  test_file(!files.is_source(kOutputFileName, *input_file));
  test_file(files.create_empty(names->inter_file_name, *input_file));
  return input_file;
}

}  // namespace m30
