#include "dialogue/init_30.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fatal.h"
#include "memory_platform.h"

namespace m30 {
namespace {

// The base name taken from the typed text: its line end stripped, cut at a
// NUL byte, and refused past kMaxBaseName bytes, however long the line.
TEST(ReadBaseName, TakesTheNameOrRefusesALongOne) {
  const std::string longest(kMaxBaseName, 'n');
  const std::string huge(std::size_t{1} << 20, 'y');
  struct Case {
    const char* what;
    std::string typed;
    bool taken;
    std::string name;
  };
  const Case cases[] = {
      {"a name and a line feed", "prog\nrest\n", true, "prog"},
      {"carriage return and line feed", "prog\r\n", true, "prog"},
      {"no line end", "prog", true, "prog"},
      {"end of input", "", true, ""},
      {"an empty line", "\n", true, ""},
      {"a NUL byte cuts the name", std::string("pr\0og\n", 6), true, "pr"},
      {"a carriage return before a NUL byte stays", std::string("pr\r\0\n", 5), true, "pr\r"},
      {"the longest name", longest + "\n", true, longest},
      {"the longest name with CR LF", longest + "\r\n", true, longest},
      {"the longest name at end of input", longest + "\r", true, longest},
      {"one byte too long", longest + "n\n", false, longest},
      {"one byte too long, no line end", longest + "n", false, longest},
      {"a megabyte line", huge + "\n", false, huge.substr(0, kMaxBaseName)},
      {"a long line cut short by a NUL byte", "prog" + std::string(1, '\0') + huge + "\n", true,
       "prog"},
      {"a NUL byte only past the longest name", huge.substr(0, kMaxBaseName + 1) + '\0' + "\n",
       false, huge.substr(0, kMaxBaseName)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsole console(c.typed);
    std::string name = "stale";
    EXPECT_EQ(read_base_name(console, &name), c.taken);
    EXPECT_TRUE(name == c.name) << name.size();
  }
}

// A name refused for its length is the open error; it is echoed as far as
// it was taken, and no file is looked at.
TEST(OpenFiles, ATooLongNameIsTheOpenError) {
  struct NoFiles : MemoryFileSystem {
    std::unique_ptr<ByteSource> open_source(const std::string&, bool) override {
      ADD_FAILURE() << "a file was opened";
      return nullptr;
    }
    bool create_empty(const std::string&, const ByteSource&) override {
      ADD_FAILURE() << "a file was created";
      return false;
    }
  } files;
  MemoryConsole console(std::string(kMaxBaseName + 10, 'y') + "\n");
  FileNames names;
  try {
    open_files(console, files, &names);
    ADD_FAILURE() << "no fatal stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.kind, FatalKind::open_error);
  }
  EXPECT_EQ(console.printed,
            "<clear>\nSINGLE PASS MACRO-ASSEMBLER  :- \nENTER THE FILE NAME (w/o extention) FOR "
            "MACRO ASSEMBLY :-\n\nFILE NAME (.asm):-  Input file name is = " +
                std::string(kMaxBaseName, 'y') + ".asm ");
}

}  // namespace
}  // namespace m30
