#include "file_system-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "crlf_writer-posix.h"

namespace m30 {

namespace {

class FileByteSource : public ByteSource {
 public:
  // owns: the descriptor is closed with the source (not so standard input).
  explicit FileByteSource(int fd, bool owns = true) : fd_(fd), owns_(owns) {}
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override {
    if (owns_) close(fd_);
  }

  long read(char* buffer, std::size_t size) override {
    if (size > SSIZE_MAX) size = SSIZE_MAX;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
  bool owns_;
};

// A new name for the temporary file beside name: "<dir>/.<base>.XXXXXX", the
// base cut short where a long one would push the name past the system's limit.
void make_temporary_name(const std::string& name, std::uint64_t* state, std::string* result) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::size_t kBaseKept = 200;
  std::size_t slash = name.rfind('/');
  std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  result->assign(name, 0, base);
  *result += '.';
  result->append(name, base, kBaseKept);
  *result += '.';
  // splitmix64: a fresh, well-mixed value on every call.
  std::uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  for (int i = 0; i < 6; ++i) {
    *result += kLetters[z % (sizeof kLetters - 1)];
    z /= sizeof kLetters - 1;
  }
}

std::uint64_t random_seed() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t seed = static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull +
                       static_cast<std::uint64_t>(now.tv_nsec);
  seed ^= static_cast<std::uint64_t>(getpid()) << 40;
  int local = 0;
  seed ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local));
  return seed;
}

// A target that exists and is no plain file (/dev/null, /dev/stdout, a FIFO)
// cannot be replaced and must not be: it is written in place. A FIFO without
// a reader fails at once instead of blocking the run.
bool write_in_place(const std::string& name, std::span<const std::string_view> blocks,
                    int* error_number) {
  int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error_number = errno;
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  CrlfWriter writer;
  writer.attach(fd);
  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  *error_number = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    *error_number = errno;
  }
  return ok;
}

}  // namespace

bool PosixFileSystem::fail(int error_number) {
  error_ = std::strerror(error_number);
  return false;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_source(const std::string& name) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; it is turned
  // off again once the file is known to be a plain one.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(errno);
    return nullptr;
  }
  struct stat status {};
  bool known = fstat(fd, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    int error_number = errno;
    close(fd);
    if (!known) {
      fail(error_number);
    } else if (S_ISDIR(status.st_mode)) {
      fail(EISDIR);
    } else {
      error_ = "Not a regular file";
    }
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FileByteSource>(fd);
}

std::unique_ptr<ByteSource> PosixFileSystem::open_standard_input() {
  return std::make_unique<FileByteSource>(STDIN_FILENO, false);
}

bool PosixFileSystem::create_empty(const std::string& name) {
  // O_NONBLOCK: a FIFO of that name without a reader fails the open at once
  // instead of blocking it; a plain file is not affected.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  if (close(fd) != 0) return fail(errno);
  return true;
}

// The text goes to a temporary file beside name, which is then renamed over
// it, so name holds either the old file or the whole new text and never a
// part of it. There is no fsync: the rename already makes the replacement all
// or nothing against the program's own failures (a full disk, a stop midway),
// which is what matters here, and syncing would cost a large part of the run
// time. Surviving a system crash is not attempted.
bool PosixFileSystem::write_text_atomically(const std::string& name,
                                            std::span<const std::string_view> blocks) {
  struct stat target {};
  if (stat(name.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) return fail(EISDIR);
    int error_number = 0;
    return write_in_place(name, blocks, &error_number) || fail(error_number);
  }
  // Everything that allocates comes before the temporary file exists, so a
  // lack of memory cannot leave one behind.
  CrlfWriter writer;
  std::uint64_t state = random_seed();
  std::string temporary;
  temporary.reserve(name.size() + 9);
  int fd = -1;
  // Mode 0666 as for any new file, so the umask decides the permissions.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    make_temporary_name(name, &state, &temporary);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);

  writer.attach(fd);
  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  int error_number = ok ? 0 : errno;
  // A failed close may be the first report of a failed write; the descriptor
  // is gone either way and must not be closed again.
  if (close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (ok && std::rename(temporary.c_str(), name.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return fail(error_number);
  }
  return true;
}

}  // namespace m30
