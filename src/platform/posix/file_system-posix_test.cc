#include "file_system-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
#include <thread>
#include <vector>

#include "crlf_writer-posix.h"
#include "replacement_test_text.h"

namespace m30 {
namespace {

namespace fs = std::filesystem;

// The content with CRLF line ends, as the output text makes it, written as
// a replacement of name in blocks of uneven size, as aa.yy is.
bool write_text_atomically(PosixFileSystem& files, const std::string& name,
                           const std::string& content) {
  std::unique_ptr<ReplacementFile> file = files.create_replacement(name);
  if (file == nullptr) return false;
  std::string text = with_crlf(content);
  for (std::string_view block : text_of(text)) {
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

// The bytes reach the file as they come, across the writer's flushes and
// around its direct writes: a replacement (aa.yy, -o FILE) and a held file
// (-o -), each read back.
TEST_F(PosixFileSystemTest, WritesTheBytesAsTheyComeAcrossBlocks) {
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
    ASSERT_TRUE(write_text_atomically(files_, path("aa.yy"), c.content));
    std::string expected = with_crlf(c.content);
    std::string written = read_file("aa.yy");
    // Not EXPECT_EQ: a failure would print megabytes.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});

    auto held = files_.create_held();
    ASSERT_NE(held, nullptr) << files_.error_text();
    for (std::string_view block : text_of(expected)) ASSERT_TRUE(held->write(block));
    ASSERT_TRUE(held->finish());
    std::string back;
    char buffer[65536];
    for (long n; (n = held->read(buffer, sizeof buffer)) > 0;) {
      back.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(back.size(), expected.size());
    EXPECT_TRUE(back == expected);
  }
}

TEST_F(PosixFileSystemTest, ReplacesAnExistingFileWhole) {
  write_file("aa.yy", std::string(5000, 'x') + "\n");
  std::string content = "new\nfile\n";
  ASSERT_TRUE(write_text_atomically(files_, path("aa.yy"), content));
  EXPECT_EQ(read_file("aa.yy"), "new\r\nfile\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, WritesABareNameInTheCurrentDirectory) {
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  std::string content = "a\n";
  bool written = write_text_atomically(files_, "aa.yy", content);
  fs::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_file("aa.yy"), "a\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, FailsCleanlyWhenTheTargetCannotBeWritten) {
  fs::create_directory(path("aa.yy"));
  write_file("aa.yy/inside", "kept");
  std::string content = "some\ntext\n";
  EXPECT_FALSE(write_text_atomically(files_, path("aa.yy"), content));
  EXPECT_TRUE(fs::is_directory(path("aa.yy")));
  EXPECT_EQ(read_file("aa.yy/inside"), "kept");
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});

  // A folder that does not exist: not even the temporary file can be made.
  EXPECT_FALSE(write_text_atomically(files_, path("missing/aa.yy"), content));
  EXPECT_EQ(entries(), std::set<std::string>{"aa.yy"});
}

TEST_F(PosixFileSystemTest, OpensOnlyPlainFiles) {
  fs::create_directory(path("prog.asm"));
  EXPECT_EQ(files_.open_source(path("prog.asm"), false), nullptr);
  EXPECT_EQ(files_.open_source(path("absent.asm"), false), nullptr);
}

// The command-line mode reads a pipe named as a file (/dev/fd/N); the
// dialogue takes plain files only, and never waits for a writer.
TEST_F(PosixFileSystemTest, OpensAPipeOnlyWhenAsked) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(files_.open_source(path("fifo"), false), nullptr);
  EXPECT_EQ(files_.error_text(), "Not a regular file");
  EXPECT_EQ(files_.open_source(path("."), true), nullptr);
  EXPECT_EQ(files_.error_text(), "Is a directory");
}

// A FIFO opened before its writer waits for it, as cat does, and reads what
// it writes: it is not an empty source.
TEST_F(PosixFileSystemTest, AFifoSourceWaitsForItsWriter) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::string read_back = "<not read>";
  std::thread reader([&] {
    auto source = files_.open_source(path("fifo"), true);
    if (source == nullptr) return;
    read_back.clear();
    char buffer[64];
    for (long n; (n = source->read(buffer, sizeof buffer)) > 0;) {
      read_back.append(buffer, static_cast<std::size_t>(n));
    }
  });
  // Opens once the reader is there (a FIFO without one refuses a writer
  // that does not wait), then writes and goes. A reader that met an end at
  // once and went is never there.
  int writer = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((writer = open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (writer < 0) {
    ADD_FAILURE() << "the reader never opened the FIFO, or went at once";
    writer = open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);  // lets a waiting open go
  } else {
    EXPECT_EQ(write(writer, ".code\n", 6), 6);
  }
  close(writer);
  reader.join();
  EXPECT_EQ(read_back, ".code\n");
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
    auto file = files_.create_replacement(path("listing"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("half\n"));
    EXPECT_EQ(entries().size(), 2u);  // the old file and the temporary one
  }
  EXPECT_EQ(read_file("listing"), "old\n");
  EXPECT_EQ(entries(), std::set<std::string>{"listing"});

  auto file = files_.create_replacement(path("listing"));
  ASSERT_NE(file, nullptr);
  std::string big(3 * (std::size_t{1} << 20), 'b');
  // Small pieces are staged, a large one goes out on its own: in order.
  EXPECT_TRUE(file->write("new\n"));
  EXPECT_TRUE(file->write(big));
  EXPECT_TRUE(file->write("end\n"));
  EXPECT_TRUE(file->commit());
  EXPECT_TRUE(read_file("listing") == "new\n" + big + "end\n");
  file.reset();  // the old file's second name goes with it
  EXPECT_EQ(entries(), std::set<std::string>{"listing"});

  auto device = files_.create_replacement("/dev/null");
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->write("x\r\n"));
  EXPECT_TRUE(device->commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::create_directory(path("dir"));
  EXPECT_EQ(files_.create_replacement(path("dir")), nullptr);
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

// Two outputs put in place one after the other, the second refused at its
// rename (a folder put in its place after it was made, which no rename
// replaces): the first is put back as it was, its old file or no file, and
// only the names that were there stay.
TEST_F(PosixFileSystemTest, APutInPlaceIsTakenBackWhenALaterOneFails) {
  for (bool first_existed : {true, false}) {
    SCOPED_TRACE(first_existed ? "the first output replaced a file" : "the first output is new");
    if (first_existed) write_file("p.lst", "old listing\n");
    write_file("out", "old text\n");
    auto listing = files_.create_replacement(path("p.lst"));
    auto text = files_.create_replacement(path("out"));
    ASSERT_NE(listing, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(listing->writes_in_place());
    EXPECT_TRUE(listing->write("new listing\n"));
    EXPECT_TRUE(text->write("new text\r\n"));
    EXPECT_TRUE(listing->finish());
    EXPECT_TRUE(text->finish());
    fs::remove(path("out"));
    fs::create_directory(path("out"));
    write_file("out/kept", "kept");
    EXPECT_TRUE(listing->commit());
    EXPECT_EQ(read_file("p.lst"), "new listing\n");
    EXPECT_FALSE(text->commit());
    EXPECT_TRUE(listing->undo()) << listing->error_text();
    listing.reset();
    text.reset();
    if (first_existed) {
      EXPECT_EQ(read_file("p.lst"), "old listing\n");
      EXPECT_EQ(entries(), (std::set<std::string>{"out", "p.lst"}));
    } else {
      EXPECT_EQ(entries(), std::set<std::string>{"out"});
    }
    EXPECT_EQ(read_file("out/kept"), "kept");
    fs::remove_all(path("out"));
    fs::remove_all(path("p.lst"));
  }
}

// What is written in place (here a FIFO, after the verdict) has no way back.
TEST_F(PosixFileSystemTest, WrittenInPlaceCannotBeTakenBack) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto file = files_.create_replacement(path("fifo"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->writes_in_place());
  EXPECT_TRUE(file->write("x\r\n"));
  EXPECT_TRUE(file->commit());
  EXPECT_FALSE(file->undo());
  close(reader);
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
    ASSERT_TRUE(write_text_atomically(files_, path("out"), "new\n")) << files_.error_text();
    EXPECT_TRUE(fs::is_symlink(path("out")));
    EXPECT_EQ(read_file(c.target), "new\r\n");
    before.insert(fs::path(c.target).begin()->string());
    EXPECT_EQ(entries(), before);
    for (const auto& entry : entries()) fs::remove_all(path(entry));
  }
}

// The temporary file is no wider open than the file it becomes from its
// first byte on: created for its owner alone, then given the final
// permissions (an old file's, or a new file's under the umask) before any
// byte is written; the set-ID and sticky bits come after the last write,
// which would clear them, and the final file has them all.
TEST_F(PosixFileSystemTest, PrivateFromTheFirstByte) {
  mode_t saved_mask = umask(022);
  struct Case {
    mode_t old;       // 0: no old file
    mode_t writing;   // the temporary file's while it is written
    mode_t finished;  // the file's once in place
  };
  const Case cases[] = {
      {0600, 0600, 0600},   {0640, 0640, 0640},   {0604, 0604, 0604}, {04755, 0755, 04755},
      {02750, 0750, 02750}, {01644, 0644, 01644}, {0, 0644, 0644},
  };
  const std::string big(2 * CrlfWriter::kStagingSize, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    if (c.old != 0) {
      write_file("out", "old\n");
      ASSERT_EQ(chmod(path("out").c_str(), c.old), 0);
    }
    auto file = files_.create_replacement(path("out"));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->write(big));  // past the staging: on the disk
    std::string temporary;
    for (const std::string& name : entries()) {
      if (name.starts_with(".out.")) temporary = name;
    }
    ASSERT_FALSE(temporary.empty());
    struct stat status {};
    ASSERT_EQ(stat(path(temporary).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.writing);
    EXPECT_EQ(fs::file_size(path(temporary)), big.size());
    ASSERT_TRUE(file->commit());
    file.reset();
    ASSERT_EQ(stat(path("out").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.finished);
    EXPECT_EQ(entries(), std::set<std::string>{"out"});
    fs::remove(path("out"));
  }
  umask(saved_mask);
}

// Another user who watches the folder and opens each new file the moment it
// is made (as with inotify) gets nothing of a private file's new text: the
// temporary file is never open to them. Run as the superuser, whose child
// turns into the user nobody to watch.
TEST_F(PosixFileSystemTest, AnotherUserWatchingTheFolderOpensNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "watching as another user needs the superuser";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  write_file("out", "old\n");
  ASSERT_EQ(chmod(path("out").c_str(), 0600), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t watcher = fork();
  if (watcher == 0) {
    // Exits 1 once it opened a new file, 0 when told to stop first.
    close(ready[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int watch = inotify_init1(IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, dir_.c_str(), IN_CREATE) < 0) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(2);
    alignas(inotify_event) char events[4096];
    for (;;) {
      ssize_t n = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string_view(event->name) == "stop") _exit(0);
        if (event->len > 0 && open((dir_ / event->name).c_str(), O_RDONLY) >= 0) _exit(1);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  for (int run = 0; run < 50; ++run) {
    ASSERT_TRUE(write_text_atomically(files_, path("out"), "secret\n"));
  }
  write_file("stop", "");
  int status = 0;
  waitpid(watcher, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user opened a temporary file";
}

// A file replaced keeps its permission bits (not those the umask gives a new
// file) and, where the user may set it, its owner.
TEST_F(PosixFileSystemTest, AReplacedFileKeepsItsModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0751}) {
    SCOPED_TRACE(mode);
    write_file("out", "old\n");
    ASSERT_EQ(chmod(path("out").c_str(), mode), 0);
    ASSERT_TRUE(write_text_atomically(files_, path("out"), "new\n"));
    struct stat status {};
    ASSERT_EQ(stat(path("out").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
  if (geteuid() != 0) return;  // only the superuser gives a file to another
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chown(path("out").c_str(), kOther, kOther), 0);
  ASSERT_TRUE(write_text_atomically(files_, path("out"), "again\n"));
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
    auto dropped = files_.create_replacement(path("fifo"));
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->write("never\r\n"));
  }
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 0);  // its writer came and went
  auto file = files_.create_replacement(path("fifo"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write("held\r\n"));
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
  auto held = files_.create_held();
  if (earlier != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_NE(held, nullptr) << files_.error_text();
  EXPECT_TRUE(entries().empty());
  std::string big(3 * (std::size_t{1} << 20), 'b');
  EXPECT_TRUE(held->write("a\r\n"));
  EXPECT_TRUE(held->write(big));
  EXPECT_TRUE(held->finish());
  std::string back;
  char buffer[4096];
  for (long n; (n = held->read(buffer, sizeof buffer)) > 0;) {
    back.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(back == "a\r\n" + big);
  EXPECT_TRUE(entries().empty());
}

// With no usable folder for temporary files, the reason names the folder
// tried (the message names the output): for the held text of -o -, and for
// a FIFO, which gets its text only at the commit.
TEST_F(PosixFileSystemTest, NoFolderToHoldInNamesTheFolder) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const char* earlier = std::getenv("TMPDIR");
  std::string kept = earlier != nullptr ? earlier : "";
  setenv("TMPDIR", path("missing").c_str(), 1);
  auto held = files_.create_held();
  std::string held_reason = files_.error_text();
  auto fifo = files_.create_replacement(path("fifo"));
  std::string fifo_reason = files_.error_text();
  if (earlier != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  close(reader);
  const std::string expected =
      "No such file or directory (holding the text in " + path("missing") + ")";
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(held_reason, expected);
  EXPECT_EQ(fifo, nullptr);
  EXPECT_EQ(fifo_reason, expected);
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

// A file the user may write but not replace is written in place, at the
// commit only, and has no way back: in a folder that takes no new file, or
// another user's file in a folder with the sticky bit. Permissions hold no
// superuser back, so as the superuser the case runs in a child turned into
// the user nobody, which tells by its exit status what failed.
TEST_F(PosixFileSystemTest, AFileThatCanBeWrittenButNotReplaced) {
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    mode_t folder;
    bool others_file;  // the file is not the user's (only as the superuser)
  };
  const Case cases[] = {
      {"a folder that takes no new file", 0555, false},
      {"another user's file in a sticky folder", 01777, true},
  };
  bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.others_file && !root) continue;
    write_file("out", "old\n");
    ASSERT_EQ(chmod(path("out").c_str(), 0666), 0);
    if (root && !c.others_file) {
      ASSERT_EQ(chown(path("out").c_str(), kNobody, kNobody), 0);
    }
    if (root) {
      ASSERT_EQ(chown(dir_.c_str(), c.others_file ? 0 : kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(dir_.c_str(), c.folder), 0);
    auto attempt = [&]() -> int {
      auto file = files_.create_replacement(path("out"));
      if (file == nullptr) return 1;
      if (!file->writes_in_place() || !file->write("new\r\n")) return 2;
      if (read_file("out") != "old\n") return 3;
      if (!file->commit()) return 4;
      if (file->undo()) return 5;
      return 0;
    };
    int failed = 0;
    if (root) {
      pid_t child = fork();
      if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(9);
        _exit(attempt());
      }
      int status = 0;
      waitpid(child, &status, 0);
      failed = WIFEXITED(status) ? WEXITSTATUS(status) : 10;
    } else {
      failed = attempt();
    }
    chmod(dir_.c_str(), 0755);
    EXPECT_EQ(failed, 0) << files_.error_text();
    EXPECT_EQ(read_file("out"), "new\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"out"});
    fs::remove(path("out"));
  }
}

}  // namespace
}  // namespace m30
