#include "file_system-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A name that is a symbolic link is written through: the file it leads to
// is replaced and the link stays, however the link is written and also when
// it leads nowhere yet.
TEST_F(PosixFileSystemTest, ALinkIsFollowedAndKept) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* target;  // the file that gets the text
  };
  const Case cases[] = {
      {"a link beside its file",
       [&] {
         write_file("real", "old\n");
         fs::create_symlink("real", path("out"));
       },
       "real"},
      {"a link into a folder",
       [&] {
         fs::create_directory(path("sub"));
         write_file("sub/real", "old\n");
         fs::create_symlink("sub/real", path("out"));
       },
       "sub/real"},
      {"an absolute link to a link",
       [&] {
         write_file("real", "old\n");
         fs::create_symlink("real", path("via"));
         fs::create_symlink(path("via"), path("out"));
       },
       "real"},
      {"a link that leads nowhere yet", [&] { fs::create_symlink("made", path("out")); }, "made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::set<std::string> before = entries();
    ASSERT_TRUE(write_text_atomically(files_, path("out"), text_of("new\n")))
        << files_.error_text();
    EXPECT_TRUE(fs::is_symlink(path("out")));
    EXPECT_EQ(read_file(c.target), "new\r\n");
    before.insert(fs::path(c.target).begin()->string());
    EXPECT_EQ(entries(), before);
    for (const auto& entry : entries()) fs::remove_all(path(entry));
  }
}

// A file replaced keeps its permission bits (not those the umask gives a new
// file) and, where the user may set it, its owner.
TEST_F(PosixFileSystemTest, AReplacedFileKeepsItsModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0751}) {
    SCOPED_TRACE(mode);
    write_file("out", "old\n");
    ASSERT_EQ(chmod(path("out").c_str(), mode), 0);
    ASSERT_TRUE(write_text_atomically(files_, path("out"), text_of("new\n")));
    struct stat status {};
    ASSERT_EQ(stat(path("out").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
  if (geteuid() != 0) return;  // only the superuser gives a file to another
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chown(path("out").c_str(), kOther, kOther), 0);
  ASSERT_TRUE(write_text_atomically(files_, path("out"), text_of("again\n")));
  struct stat status {};
  ASSERT_EQ(stat(path("out").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOther);
  EXPECT_EQ(status.st_gid, kOther);
  EXPECT_EQ(read_file("out"), "again\r\n");
}

// A FIFO gets nothing before the commit, and nothing at all from a
// replacement dropped without one.
TEST_F(PosixFileSystemTest, AFifoGetsTheTextOnlyAtTheCommit) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char buffer[64];
  {
    auto dropped = files_.create_replacement(path("fifo"), true);
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->write("never\n"));
  }
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 0);  // its writer came and went
  auto file = files_.create_replacement(path("fifo"), true);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write("held\n"));
  EXPECT_EQ(read(reader, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_TRUE(file->commit());
  ssize_t n = read(reader, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "held\r\n");
  close(reader);
  EXPECT_EQ(entries(), std::set<std::string>{"fifo"});
}

// Held bytes come back from the first after the commit, and the file that
// holds them has no name: nothing shows in the folder for temporary files.
TEST_F(PosixFileSystemTest, AHeldFileGivesItsBytesBack) {
  const char* earlier = std::getenv("TMPDIR");
  std::string kept = earlier != nullptr ? earlier : "";
  setenv("TMPDIR", dir_.c_str(), 1);
  auto held = files_.create_held(true);
  if (earlier != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_NE(held, nullptr) << files_.error_text();
  EXPECT_TRUE(entries().empty());
  std::string big(3 * (std::size_t{1} << 20), 'b');
  EXPECT_TRUE(held->write("a\n"));
  EXPECT_TRUE(held->write(big));
  EXPECT_TRUE(held->commit());
  std::string back;
  char buffer[4096];
  for (long n; (n = held->read(buffer, sizeof buffer)) > 0;) {
    back.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(back == "a\r\n" + big);
  EXPECT_TRUE(entries().empty());
}

// Two names are one output when replacing both would replace one file.
TEST_F(PosixFileSystemTest, SameOutputFile) {
  write_file("out", "x");
  write_file("other", "y");
  fs::create_directory(path("sub"));
  fs::create_symlink("out", path("link"));
  fs::create_hard_link(path("out"), path("hard"));
  fs::create_symlink("new", path("to-new"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {path("out"), path("out"), true},        {path("out"), dir_.string() + "/./out", true},
      {path("out"), path("sub/../out"), true}, {path("out"), path("link"), true},
      {path("out"), path("hard"), true},       {path("new"), dir_.string() + "//new", true},
      {path("new"), path("to-new"), true},     {path("out"), path("other"), false},
      {path("new"), path("sub/new"), false},   {path("new"), path("out"), false},
      {"/dev/null", "/dev/null", false},       {path("fifo"), path("fifo"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.same_output_file(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

// A folder that takes no new file, with a file in it the user may write:
// the file is written in place, at the commit only.
TEST_F(PosixFileSystemTest, AFileInAFolderThatTakesNoNewFile) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "the superuser may make a file in any folder; the end-to-end tests run this "
                    "case as an unprivileged user";
  }
  write_file("out", "old\n");
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  auto file = files_.create_replacement(path("out"), true);
  bool made = file != nullptr;
  bool written = made && file->write("new\n");
  std::string before = read_file("out");
  bool committed = written && file->commit();
  chmod(dir_.c_str(), 0755);
  ASSERT_TRUE(made) << files_.error_text();
  EXPECT_TRUE(committed);
  EXPECT_EQ(before, "old\n");
  EXPECT_EQ(read_file("out"), "new\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"out"});
}

}  // namespace
}  // namespace m30
