#include "file_system-win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "error_text-win32.h"
#include "replacement_test_text.h"
#include "wide_text-win32.h"

namespace m30 {
namespace {

namespace fs = std::filesystem;

class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (unsigned attempt = 0; dir_.empty(); ++attempt) {
      fs::path candidate = fs::temp_directory_path() /
                           ("m30-fs-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
      if (fs::create_directory(candidate)) dir_ = candidate;
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The UTF-8 name of an entry of the directory, as the program passes names.
  std::string path(const std::string& name) const {
    return to_utf8((dir_ / fs::path(to_utf16_lenient(name))).wstring());
  }
  fs::path native(const std::string& name) const { return dir_ / fs::path(to_utf16_lenient(name)); }

  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(native(name), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
  }

  std::string read_file(const std::string& name) const {
    std::ifstream in(native(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(to_utf8(entry.path().filename().wstring()));
    }
    return names;
  }

  // The blocks through a replacement file for name, as they are, committed.
  bool replace(const std::string& name, const std::vector<std::string_view>& blocks) {
    auto file = files_.create_replacement(name);
    if (file == nullptr) return false;
    for (std::string_view block : blocks) {
      if (!file->write(block)) return false;
    }
    bool committed = file->commit();
    if (!committed) commit_error_ = file->error_text();
    return committed;
  }

  // The content with CRLF line ends, as the output text makes it, in blocks
  // of uneven size.
  bool replace_text(const std::string& name, const std::string& content) {
    std::string text = with_crlf(content);
    return replace(name, text_of(text));
  }

  fs::path dir_;
  Win32FileSystem files_;
  std::string commit_error_;
};

TEST_F(Win32FileSystemTest, WritesCrlfTextAcrossBlocks) {
  struct Case {
    const char* what;
    std::string content;
  };
  std::string short_lines;
  while (short_lines.size() < 3 * kBlock) short_lines += "ld 12\r\nst x\n\n";
  const Case cases[] = {
      {"line end as the last byte of a block",
       std::string(kBlock - 1, 'a') + "\n" + std::string(100, 'b') + "\n"},
      {"nothing but line ends", std::string(kBlock + kBlock / 2, '\n')},
      {"short lines over several blocks", short_lines},
      {"empty text", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(replace_text(path("aa.yy"), c.content));
    std::string expected = with_crlf(c.content);
    std::string written = read_file("aa.yy");
    // Not EXPECT_EQ: a failure would print megabytes.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
  }
}

// A bare name in the current directory, over an existing file: the case
// Wine's ReplaceFileW gets wrong unless given a full path.
TEST_F(Win32FileSystemTest, ReplacesAnExistingFileWholeByABareName) {
  write_file("aa.yy", std::string(5000, 'x') + "\n");
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  std::string content = "new\nfile\n";
  bool written = replace_text("aa.yy", content);
  fs::current_path(previous);
  ASSERT_TRUE(written) << files_.error_text();
  EXPECT_EQ(read_file("aa.yy"), "new\r\nfile\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(Win32FileSystemTest, FailsCleanlyWhenTheTargetCannotBeWritten) {
  fs::create_directory(native("aa.yy"));
  write_file("aa.yy/inside", "kept");
  std::string content = "some\ntext\n";
  EXPECT_FALSE(replace_text(path("aa.yy"), content));
  EXPECT_EQ(files_.last_error(), 336ul);  // ERROR_DIRECTORY_NOT_SUPPORTED
  EXPECT_FALSE(files_.error_text().empty());
  EXPECT_TRUE(fs::is_directory(native("aa.yy")));
  EXPECT_EQ(read_file("aa.yy/inside"), "kept");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});

  // A folder that does not exist: not even the temporary file can be made.
  EXPECT_FALSE(replace_text(path("missing/aa.yy"), content));
  EXPECT_EQ(files_.last_error(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

// Small pieces are staged, a large one goes out on its own: in order.
TEST_F(Win32FileSystemTest, TheBytesGoAsTheyAre) {
  std::string content = "a\nb\r\n";
  ASSERT_TRUE(replace(path("out.yy"), text_of(content)));
  EXPECT_EQ(read_file("out.yy"), content);
  std::string big(3 * (std::size_t{1} << 20), 'b');
  ASSERT_TRUE(replace(path("out.yy"), {"new\r\n", big, "end\n"}));
  EXPECT_TRUE(read_file("out.yy") == "new\r\n" + big + "end\n");
}

// A run that stops before the commit leaves the old file and no temporary one.
TEST_F(Win32FileSystemTest, AReplacementWithoutCommitLeavesTheOldFile) {
  write_file("aa.yy", "old\r\n");
  {
    auto file = files_.create_replacement(path("aa.yy"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("new\r\n"));
    EXPECT_EQ(entries().size(), 2u);  // the temporary file beside aa.yy
  }
  EXPECT_EQ(read_file("aa.yy"), "old\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

// Two outputs put in place one after the other, the second refused (a
// folder put in its place after it was made): the first is put back as it
// was, its old file or no file, and only the names that were there stay.
TEST_F(Win32FileSystemTest, APutInPlaceIsTakenBackWhenALaterOneFails) {
  for (bool first_existed : {true, false}) {
    SCOPED_TRACE(first_existed ? "the first output replaced a file" : "the first output is new");
    if (first_existed) write_file("p.lst", "old listing\r\n");
    write_file("out", "old text\r\n");
    {
      auto listing = files_.create_replacement(path("p.lst"));
      auto text = files_.create_replacement(path("out"));
      ASSERT_NE(listing, nullptr);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(listing->write("new listing\r\n"));
      EXPECT_TRUE(text->write("new text\r\n"));
      EXPECT_TRUE(listing->finish());
      EXPECT_TRUE(text->finish());
      fs::remove(native("out"));
      fs::create_directory(native("out"));
      EXPECT_TRUE(listing->commit());
      EXPECT_EQ(read_file("p.lst"), "new listing\r\n");
      EXPECT_FALSE(text->commit());
      EXPECT_TRUE(listing->undo()) << listing->error_text();
    }
    if (first_existed) {
      EXPECT_EQ(read_file("p.lst"), "old listing\r\n");
      EXPECT_EQ(entries(), (std::set<std::string>{"out", "p.lst"}));
    } else {
      EXPECT_EQ(entries(), std::set<std::string>{"out"});
    }
    fs::remove_all(native("out"));
    fs::remove_all(native("p.lst"));
  }
}

// A device is written in place: nothing is made beside it.
TEST_F(Win32FileSystemTest, ADeviceIsWrittenInPlace) {
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  bool written = replace_text("NUL", "text\n");
  fs::current_path(previous);
  EXPECT_TRUE(written) << files_.error_text() << commit_error_;
  EXPECT_TRUE(entries().empty());
}

TEST_F(Win32FileSystemTest, OpensOnlyDiskFilesAndSaysWhyNot) {
  fs::create_directory(native("prog.asm"));
  EXPECT_EQ(files_.open_source(path("prog.asm"), false), nullptr);
  EXPECT_EQ(files_.last_error(), 336ul);  // ERROR_DIRECTORY_NOT_SUPPORTED
  EXPECT_EQ(files_.open_source(path("absent.asm"), false), nullptr);
  EXPECT_EQ(files_.last_error(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(files_.open_source("NUL", false), nullptr);  // a device
  EXPECT_EQ(files_.last_error(), static_cast<unsigned long>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(files_.open_source("\xff.asm", false), nullptr);  // no UTF-8
  EXPECT_EQ(files_.last_error(), static_cast<unsigned long>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(Win32FileSystemTest, ReadsAFileWithAUtf8NameThenEndOfFile) {
  const std::string content = "ld 1\r\nst x\n\0z\x1a";
  const std::string name =
      "pr\xc3\xbc"
      "fung.asm";  // "prüfung.asm"
  write_file(name, content);
  EXPECT_TRUE(fs::exists(dir_ / L"pr\u00fcfung.asm"));
  auto source = files_.open_source(path(name), false);
  ASSERT_NE(source, nullptr) << files_.error_text();
  std::string got;
  char buffer[4];
  long n;
  while ((n = source->read(buffer, sizeof buffer)) > 0) got.append(buffer, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(got, content);
  EXPECT_EQ(source->read(buffer, sizeof buffer), 0);
}

TEST_F(Win32FileSystemTest, StandardInputEndsWhereItsPipeIsClosed) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write_end, "P\r\n\x1a", 4, &written, nullptr));
  CloseHandle(write_end);
  HANDLE previous = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, read_end);
  std::string got;
  long last = 0;
  {
    auto source = files_.open_standard_input();
    char buffer[16];
    while ((last = source->read(buffer, sizeof buffer)) > 0) got.append(buffer, last);
  }
  SetStdHandle(STD_INPUT_HANDLE, previous);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(got, "P\r\n\x1a");  // bytes as they came: no text mode
  // The source left the handle open: it is standard input's.
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(read_end, &flags));
  CloseHandle(read_end);
}

TEST_F(Win32FileSystemTest, CreateEmptyTruncatesOrCreates) {
  write_file("prog.asm", "source\n");
  auto source = files_.open_source(path("prog.asm"), false);
  ASSERT_NE(source, nullptr);
  write_file("aa.xx", "old contents\n");
  EXPECT_TRUE(files_.create_empty(path("aa.xx"), *source));
  EXPECT_EQ(fs::file_size(native("aa.xx")), 0u);
  EXPECT_TRUE(files_.create_empty(path("new.xx"), *source));
  EXPECT_TRUE(fs::is_regular_file(native("new.xx")));
  EXPECT_EQ(fs::file_size(native("new.xx")), 0u);

  fs::create_directory(native("dir.xx"));
  EXPECT_FALSE(files_.create_empty(path("dir.xx"), *source));
  EXPECT_EQ(files_.last_error(), 336ul);  // ERROR_DIRECTORY_NOT_SUPPORTED
  EXPECT_TRUE(fs::is_directory(native("dir.xx")));
}

// CREATE_ALWAYS would refuse a hidden file; emptying one keeps it hidden.
TEST_F(Win32FileSystemTest, CreateEmptyEmptiesAHiddenFile) {
  write_file("P_1.asm", "old contents\n");
  std::wstring name = native("P_1.asm").wstring();
  if (!SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN) ||
      (GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  }
  write_file("P.asm", "source\n");
  auto source = files_.open_source(path("P.asm"), false);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(files_.create_empty(path("P_1.asm"), *source)) << files_.error_text();
  EXPECT_EQ(fs::file_size(native("P_1.asm")), 0u);
  EXPECT_NE(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// The source under another name (a hard link, or the name in other letter
// case) or under its own is refused and left whole.
TEST_F(Win32FileSystemTest, CreateEmptyNeverEmptiesTheSource) {
  const std::string kText = "ld 1\nst x\n";
  for (const char* other : {"prog_1.asm", "PROG.ASM", "prog.asm"}) {
    SCOPED_TRACE(other);
    write_file("prog.asm", kText);
    std::wstring link = native(other).wstring();
    if (std::string(other) == "prog_1.asm") {
      ASSERT_TRUE(CreateHardLinkW(link.c_str(), native("prog.asm").wstring().c_str(), nullptr));
    }
    auto source = files_.open_source(path("prog.asm"), false);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(files_.create_empty(path(other), *source));
    EXPECT_EQ(files_.last_error(), static_cast<unsigned long>(ERROR_FILE_EXISTS));
    EXPECT_EQ(read_file("prog.asm"), kText);
    source.reset();
    for (const auto& entry : entries()) fs::remove(native(entry));
  }
}

// A run that ends midway (Ctrl-C, the window closed, the process ended from
// outside) leaves no temporary file: the system removes it with the handle.
// The child process of the death test runs this test anew, in a directory of
// its own; it takes the parent's target from the environment.
TEST_F(Win32FileSystemTest, ATemporaryFileGoesWithARunThatEndsMidway) {
  write_file("aa.yy", "old\r\n");
  std::wstring target = native("aa.yy").wstring();
  // Set in the parent only: the child inherits it.
  if (GetEnvironmentVariableW(L"M30_TEST_MIDWAY_TARGET", nullptr, 0) == 0) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"M30_TEST_MIDWAY_TARGET", target.c_str()));
  }
  EXPECT_EXIT(
      {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        wchar_t parents[32768];
        DWORD length = GetEnvironmentVariableW(L"M30_TEST_MIDWAY_TARGET", parents, 32768);
        Win32FileSystem files;
        auto file = files.create_replacement(to_utf8(std::wstring_view(parents, length)));
        bool written = file != nullptr && file->write("new\r\n");
        // No clean-up of the program's own runs past this.
        TerminateProcess(GetCurrentProcess(), written ? 3 : 1);
      },
      ::testing::ExitedWithCode(3), "");
  SetEnvironmentVariableW(L"M30_TEST_MIDWAY_TARGET", nullptr);
  EXPECT_EQ(read_file("aa.yy"), "old\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

// Held bytes come back from the first after the commit; the file that holds
// them lies in the system's folder for temporary files and goes with its
// handle.
TEST_F(Win32FileSystemTest, AHeldFileGivesItsBytesBack) {
  std::string big(3 * (std::size_t{1} << 20), 'b');
  {
    auto held = files_.create_held();
    ASSERT_NE(held, nullptr) << files_.error_text();
    EXPECT_TRUE(held->write("a\r\n"));
    EXPECT_TRUE(held->write(big));
    EXPECT_TRUE(held->finish());
    std::string back;
    char buffer[4096];
    for (long n; (n = held->read(buffer, sizeof buffer)) > 0;) {
      back.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(back == "a\r\n" + big);
  }
  EXPECT_TRUE(entries().empty());
}

// With no usable folder for temporary files, the reason names the folder
// tried (the message names the output).
TEST_F(Win32FileSystemTest, NoFolderToHoldInNamesTheFolder) {
  wchar_t saved[32768];
  DWORD length = GetEnvironmentVariableW(L"TMP", saved, 32768);
  std::wstring missing = native("missing").wstring();
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", missing.c_str()));
  auto held = files_.create_held();
  std::string reason = files_.error_text();
  SetEnvironmentVariableW(L"TMP", length > 0 ? saved : nullptr);
  EXPECT_EQ(held, nullptr);
  EXPECT_NE(reason.find(" (holding the text in "), std::string::npos) << reason;
  EXPECT_NE(reason.find("missing"), std::string::npos) << reason;
}

// Two names are one output when replacing both would replace one file:
// Windows compares names in any letter case.
TEST_F(Win32FileSystemTest, SameOutputFile) {
  write_file("out", "x");
  write_file("other", "y");
  fs::create_directory(native("sub"));
  ASSERT_TRUE(CreateHardLinkW(native("hard").c_str(), native("out").c_str(), nullptr));
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {path("out"), path("out"), true},          {path("out"), path("OUT"), true},
      {path("out"), path("sub\\..\\out"), true}, {path("out"), path("hard"), true},
      {path("new"), path("New"), true},          {path("new"), path("sub/../new"), true},
      {path("out"), path("other"), false},       {path("new"), path("sub\\new"), false},
      {path("new"), path("out"), false},         {"NUL", "NUL", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.same_output_file(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

// A name that is a symbolic link is written through: the file it leads to
// is replaced and the link stays. Making a link takes a privilege (or the
// developer mode) on Windows, and Wine 8 reports a link made but makes
// none; without one there is nothing to test.
TEST_F(Win32FileSystemTest, ALinkIsFollowedAndKept) {
  write_file("real", "old\r\n");
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(native("out").c_str(), L"real", kUnprivileged) ||
      !fs::is_symlink(native("out"))) {
    GTEST_SKIP() << "no symbolic link could be made here";
  }
  ASSERT_TRUE(replace_text(path("out"), "new\n")) << files_.error_text() << commit_error_;
  EXPECT_TRUE(fs::is_symlink(native("out")));
  EXPECT_EQ(read_file("real"), "new\r\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"out", "real"}));
}

TEST(Win32ErrorText, OneLineWithoutClosingPeriod) {
  for (unsigned long code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
    std::string text = system_error_text(code);
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), ' ');
  }
  EXPECT_EQ(system_error_text(0xE0001234ul), "system error 3758101044");
  // The one code of its own making, whatever the system knows of it.
  EXPECT_NE(system_error_text(336), "system error 336");
}

TEST(Win32WideText, RoundTripsAndRejectsInvalidUtf8) {
  const std::string text = "a\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80z";  // a ü € 😀 z
  std::wstring wide;
  ASSERT_TRUE(to_utf16(text, &wide));
  EXPECT_EQ(wide, L"a\u00fc\u20ac\U0001F600z");
  EXPECT_EQ(to_utf8(wide), text);
  EXPECT_TRUE(to_utf16("", &wide));
  EXPECT_EQ(wide, L"");
  EXPECT_FALSE(to_utf16("a\xff", &wide));
  EXPECT_FALSE(to_utf16("\xc3", &wide));  // cut short
  EXPECT_EQ(to_utf16_lenient("a\xff"), L"a\ufffd");
}

}  // namespace
}  // namespace m30
