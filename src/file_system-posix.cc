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

#include "crlf.h"

namespace m30 {

namespace {

class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(int fd) : fd_(fd) {}
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override { close(fd_); }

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
};

// Writes all of data, across short writes and interrupted calls.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t chunk = size > SSIZE_MAX ? SSIZE_MAX : size;
    ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;  // no progress: treat like a full disk
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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

}  // namespace

std::unique_ptr<ByteSource> PosixFileSystem::open_source(const std::string& name) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; it is turned
  // off again once the file is known to be a plain one.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FileByteSource>(fd);
}

bool PosixFileSystem::create_empty(const std::string& name) {
  // O_NONBLOCK: a FIFO of that name without a reader fails the open at once
  // instead of blocking it; a plain file is not affected.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return close(fd) == 0;
}

// The text goes to a temporary file beside name, which is then renamed over
// it, so name holds either the old file or the whole new text and never a
// part of it. There is no fsync: the rename already makes the replacement all
// or nothing against the program's own failures (a full disk, a stop midway),
// which is what matters here, and syncing would cost a large part of the run
// time. Surviving a system crash is not attempted.
bool PosixFileSystem::write_text_atomically(const std::string& name,
                                            std::span<const std::string_view> blocks) {
  // Everything that allocates comes before the temporary file exists, so a
  // lack of memory cannot leave one behind.
  int fd = -1;
  CrlfWriter writer(
      [&fd](const char* data, std::size_t size) { return write_all(fd, data, size); });
  std::uint64_t state = random_seed();
  std::string temporary;
  temporary.reserve(name.size() + 9);
  // Mode 0666 as for any new file, so the umask decides the permissions.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    make_temporary_name(name, &state, &temporary);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  // A failed close may be the first report of a failed write; the descriptor
  // is gone either way and must not be closed again.
  if (close(fd) != 0) ok = false;
  ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace m30
