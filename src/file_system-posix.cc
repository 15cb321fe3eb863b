#include "file_system-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "crlf.h"
#include "ending_signals-posix.h"

namespace m30 {

namespace {

class FileByteSource : public ByteSource {
 public:
  // status: what fstat gave for fd, which names the file it reads.
  FileByteSource(int fd, const struct stat& status)
      : fd_(fd), device_(status.st_dev), inode_(status.st_ino) {}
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

  // Whether status (from stat or fstat) is of the file this source reads.
  bool is_file(const struct stat& status) const {
    return status.st_dev == device_ && status.st_ino == inode_;
  }

 private:
  int fd_;
  dev_t device_;
  ino_t inode_;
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

// Turns the text into CRLF lines on its way to the file: each "\n" becomes
// "\r\n". The converted bytes gather in a staging buffer that goes out in
// large writes.
class CrlfWriter {
 public:
  static constexpr std::size_t kStagingSize = std::size_t{1} << 20;

  // The staging buffer is not cleared first: its pages are touched only as
  // converted bytes reach them, so a small text costs a page or two.
  CrlfWriter() : staging_(std::make_unique_for_overwrite<char[]>(kStagingSize)) {}

  void attach(int fd) { fd_ = fd; }

  bool put(std::string_view text) {
    // Each input chunk grows at most twofold, so a chunk of half the staging
    // size always fits once the buffer has been emptied.
    constexpr std::size_t kChunk = kStagingSize / 2;
    while (!text.empty()) {
      std::size_t take = text.size() < kChunk ? text.size() : kChunk;
      if (used_ + 2 * take > kStagingSize && !flush()) return false;
      convert(text.substr(0, take));
      text.remove_prefix(take);
    }
    return true;
  }

  bool flush() {
    bool ok = write_all(fd_, staging_.get(), used_);
    used_ = 0;
    return ok;
  }

 private:
  // The caller has made room for twice the chunk's size.
  void convert(std::string_view chunk) { used_ += to_crlf(chunk, staging_.get() + used_); }

  int fd_ = -1;
  std::unique_ptr<char[]> staging_;
  std::size_t used_ = 0;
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

// The name of the temporary file while it exists, for a signal that ends the
// run midway: the handler may only read it, and only with a lock-free load.
std::atomic<const char*> temporary_in_use{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Removes the temporary file; unlink is async-signal-safe.
void remove_temporary_in_use() {
  const char* name = temporary_in_use.load();
  if (name != nullptr) unlink(name);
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
  return std::make_unique<FileByteSource>(fd, status);
}

// The file is opened without O_TRUNC and emptied only once the open
// descriptor is known not to be the source's file, so no other name for the
// same file can slip in between the check and the emptying.
bool PosixFileSystem::create_empty(const std::string& name, const ByteSource& source) {
  // O_NONBLOCK: a FIFO of that name without a reader fails the open at once
  // instead of blocking it; a plain file is not affected.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat status {};
  bool ok = fstat(fd, &status) == 0;
  const auto* file = dynamic_cast<const FileByteSource*>(&source);
  if (ok && file != nullptr && file->is_file(status)) ok = false;
  // Only a plain file has a length to cut, as with O_TRUNC: a FIFO or a
  // device is opened and left as it is.
  if (ok && S_ISREG(status.st_mode)) {
    int cut;
    do cut = ftruncate(fd, 0);
    while (cut != 0 && errno == EINTR);
    ok = cut == 0;
  }
  if (close(fd) != 0) ok = false;
  return ok;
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
  CrlfWriter writer;
  std::uint64_t state = random_seed();
  std::string temporary;
  temporary.reserve(name.size() + 9);
  int fd = -1;
  // A signal that ends the run while the temporary file exists removes it
  // first. The file is created and its name recorded with those signals held
  // back, so none comes between the two; likewise for the rename or removal
  // and the forgetting of the name.
  EndingSignalGuard<remove_temporary_in_use> guard;
  // Mode 0666 as for any new file, so the umask decides the permissions.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    make_temporary_name(name, &state, &temporary);
    EndingSignalsBlocked blocked;
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) temporary_in_use.store(temporary.c_str());
    if (fd < 0 && errno != EEXIST && errno != EINTR) return false;
  }
  if (fd < 0) return false;

  writer.attach(fd);
  bool ok = true;
  for (std::size_t i = 0; ok && i < blocks.size(); ++i) ok = writer.put(blocks[i]);
  ok = ok && writer.flush();
  // A failed close may be the first report of a failed write; the descriptor
  // is gone either way and must not be closed again.
  if (close(fd) != 0) ok = false;
  EndingSignalsBlocked blocked;
  ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  temporary_in_use.store(nullptr);
  return ok;
}

}  // namespace m30
