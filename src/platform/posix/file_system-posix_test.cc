#include "file_system-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "replacement_test_text.h"

namespace m30 {
namespace {

namespace fs = std::filesystem;

// The blocks written as a CRLF replacement of name, as aa.yy is.
bool write_text_atomically(PosixFileSystem& files, const std::string& name,
                           const std::vector<std::string_view>& blocks) {
  std::unique_ptr<ReplacementFile> file = files.create_replacement(name, true);
  if (file == nullptr) return false;
  for (std::string_view block : blocks) {
    if (!file->write(block)) return false;
  }
  return file->commit();
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "m30-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
  }

  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, WritesEveryLineEndAsCrlfAcrossBlocks) {
  struct Case {
    const char* what;
    std::string content;
  };
  std::string short_lines;
  while (short_lines.size() < 3 * kBlock) short_lines += "ld 12\r\nst x\n\n";
  const Case cases[] = {
      {"line end as the last byte of a block",
       std::string(kBlock - 1, 'a') + "\n" + std::string(100, 'b') + "\n"},
      {"line end as the first byte of a block",
       std::string(kBlock, 'a') + "\nb\n" + std::string(kBlock, 'c')},
      {"nothing but line ends", std::string(kBlock + kBlock / 2, '\n')},
      {"short lines over several blocks", short_lines},
      {"no line end at all", std::string(kBlock + 5, 'z')},
      {"empty text", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto text = text_of(c.content);
    ASSERT_TRUE(write_text_atomically(files_, path("aa.yy"), text));
    std::string expected = with_crlf(c.content);
    std::string written = read_file("aa.yy");
    // Not EXPECT_EQ: a failure would print megabytes.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
  }
}

TEST_F(PosixFileSystemTest, ReplacesAnExistingFileWhole) {
  write_file("aa.yy", std::string(5000, 'x') + "\n");
  std::string content = "new\nfile\n";
  auto text = text_of(content);
  ASSERT_TRUE(write_text_atomically(files_, path("aa.yy"), text));
  EXPECT_EQ(read_file("aa.yy"), "new\r\nfile\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, WritesABareNameInTheCurrentDirectory) {
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  std::string content = "a\n";
  auto text = text_of(content);
  bool written = write_text_atomically(files_, "aa.yy", text);
  fs::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_file("aa.yy"), "a\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, FailsCleanlyWhenTheTargetCannotBeWritten) {
  fs::create_directory(path("aa.yy"));
  write_file("aa.yy/inside", "kept");
  std::string content = "some\ntext\n";
  auto text = text_of(content);
  EXPECT_FALSE(write_text_atomically(files_, path("aa.yy"), text));
  EXPECT_TRUE(fs::is_directory(path("aa.yy")));
  EXPECT_EQ(read_file("aa.yy/inside"), "kept");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});

  // A folder that does not exist: not even the temporary file can be made.
  EXPECT_FALSE(write_text_atomically(files_, path("missing/aa.yy"), text));
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, OpensOnlyPlainFiles) {
  fs::create_directory(path("prog.asm"));
  EXPECT_EQ(files_.open_source(path("prog.asm"), false), nullptr);
  EXPECT_EQ(files_.open_source(path("absent.asm"), false), nullptr);
}

// The command-line mode reads a pipe named as a file (/dev/fd/N); the
// dialogue takes plain files only.
TEST_F(PosixFileSystemTest, OpensAPipeOnlyWhenAsked) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(files_.open_source(path("fifo"), false), nullptr);
  EXPECT_EQ(files_.error_text(), "Not a regular file");
  EXPECT_NE(files_.open_source(path("fifo"), true), nullptr);
  EXPECT_EQ(files_.open_source(path("."), true), nullptr);
  EXPECT_EQ(files_.error_text(), "Is a directory");
}

TEST_F(PosixFileSystemTest, TellsWhatANameIs) {
  write_file("prog.asm", "x\n");
  fs::create_directory(path("dir"));
  EXPECT_EQ(files_.kind_of(path("prog.asm")), PathKind::other);
  EXPECT_EQ(files_.kind_of(path("dir")), PathKind::directory);
  EXPECT_EQ(files_.kind_of(path("absent")), PathKind::missing);
}

// A read that fails gives the system's reason: standard input that is a
// directory, as "macro_30 - < dir" makes it.
TEST_F(PosixFileSystemTest, AFailedReadTellsWhy) {
  int saved = dup(STDIN_FILENO);
  int dir = open(path(".").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  ASSERT_EQ(dup2(dir, STDIN_FILENO), STDIN_FILENO);
  auto source = files_.open_standard_input();
  char buffer[16];
  long n = source->read(buffer, sizeof buffer);
  std::string why = source->error_text();
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(dir);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(why, "Is a directory");
}

TEST_F(PosixFileSystemTest, ReadsASmallFileThenEndOfFile) {
  const std::string content = "ld 1\r\nst x\n\0z";
  write_file("prog.asm", content);
  auto source = files_.open_source(path("prog.asm"), false);
  ASSERT_NE(source, nullptr);
  std::string got;
  char buffer[4];
  long n;
  while ((n = source->read(buffer, sizeof buffer)) > 0) got.append(buffer, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(got, content);
  EXPECT_EQ(source->read(buffer, sizeof buffer), 0);
}

TEST_F(PosixFileSystemTest, CreateEmptyTruncatesOrCreates) {
  write_file("prog.asm", "source\n");
  auto source = files_.open_source(path("prog.asm"), false);
  ASSERT_NE(source, nullptr);
  write_file("aa.xx", "old contents\n");
  EXPECT_TRUE(files_.create_empty(path("aa.xx"), *source));
  EXPECT_EQ(fs::file_size(path("aa.xx")), 0u);
  EXPECT_TRUE(files_.create_empty(path("new.xx"), *source));
  EXPECT_TRUE(fs::is_regular_file(path("new.xx")));
  EXPECT_EQ(fs::file_size(path("new.xx")), 0u);

  fs::create_directory(path("dir.xx"));
  EXPECT_FALSE(files_.create_empty(path("dir.xx"), *source));
  EXPECT_TRUE(fs::is_directory(path("dir.xx")));
}

// A replacement streams into a temporary file: without a commit it leaves
// nothing, with one it stands whole under its name; a device is written in
// place and never replaced.
TEST_F(PosixFileSystemTest, ReplacementFiles) {
  write_file("listing", "old\n");
  {
    auto file = files_.create_replacement(path("listing"), false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("half\n"));
    EXPECT_EQ(entries().size(), 2u);  // the old file and the temporary one
  }
  EXPECT_EQ(read_file("listing"), "old\n");
  EXPECT_EQ(entries(), std::set<std::string>{"listing"});

  auto file = files_.create_replacement(path("listing"), false);
  ASSERT_NE(file, nullptr);
  std::string big(3 * (std::size_t{1} << 20), 'b');
  // Small pieces are staged, a large one goes out on its own: in order.
  EXPECT_TRUE(file->write("new\n"));
  EXPECT_TRUE(file->write(big));
  EXPECT_TRUE(file->write("end\n"));
  EXPECT_TRUE(file->commit());
  EXPECT_TRUE(read_file("listing") == "new\n" + big + "end\n");
  EXPECT_EQ(entries(), std::set<std::string>{"listing"});

  auto device = files_.create_replacement("/dev/null", true);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->write("x\n"));
  EXPECT_TRUE(device->commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::create_directory(path("dir"));
  EXPECT_EQ(files_.create_replacement(path("dir"), true), nullptr);
  EXPECT_EQ(files_.error_text(), "Is a directory");
}

// The source under another name is refused and left whole, whichever way the
// names are linked; a link to some other file is followed and that file
// emptied.
TEST_F(PosixFileSystemTest, CreateEmptyNeverEmptiesTheSource) {
  const std::string kText = "ld 1\nst x\n";
  struct Case {
    const char* what;
    void (*link)(const fs::path& source, const fs::path& other);
  };
  const Case cases[] = {
      {"symbolic link to the source",
       [](const fs::path& source, const fs::path& other) {
         fs::create_symlink(source.filename(), other);
       }},
      {"hard link to the source",
       [](const fs::path& source, const fs::path& other) { fs::create_hard_link(source, other); }},
      {"link to a link to the source",
       [](const fs::path& source, const fs::path& other) {
         fs::create_symlink(source.filename(), other.string() + ".via");
         fs::create_symlink(other.filename().string() + ".via", other);
       }},
      {"the same name", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("prog.asm", kText);
    std::string other = c.link ? path("prog_1.asm") : path("prog.asm");
    if (c.link) c.link(path("prog.asm"), other);
    auto source = files_.open_source(path("prog.asm"), false);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(files_.create_empty(other, *source));
    EXPECT_EQ(read_file("prog.asm"), kText);
    source.reset();
    for (const auto& entry : entries()) fs::remove(path(entry));
  }

  write_file("prog.asm", kText);
  write_file("elsewhere", "other text\n");
  fs::create_symlink("elsewhere", path("prog_1.asm"));
  auto source = files_.open_source(path("prog.asm"), false);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(files_.create_empty(path("prog_1.asm"), *source));
  EXPECT_EQ(read_file("elsewhere"), "");
  EXPECT_TRUE(fs::is_symlink(path("prog_1.asm")));
  EXPECT_EQ(read_file("prog.asm"), kText);
}

}  // namespace
}  // namespace m30
