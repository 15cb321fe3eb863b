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

#include "crlf_writer-posix.h"
#include "ending_signals-posix.h"
#include "temporary_name.h"

namespace m30 {

namespace {

class FileByteSource : public ByteSource {
 public:
  // status: what fstat gave for fd, which names the file it reads. owns: the
  // descriptor is closed with the source (not so standard input).
  FileByteSource(int fd, const struct stat& status, bool owns = true)
      : fd_(fd), owns_(owns), device_(status.st_dev), inode_(status.st_ino) {}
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
      if (errno != EINTR) {
        error_ = errno;
        return -1;
      }
    }
  }

  std::string error_text() const override {
    return error_ != 0 ? std::string(std::strerror(error_)) : std::string();
  }

  // Whether status (from stat or fstat) is of the file this source reads.
  bool is_file(const struct stat& status) const {
    return status.st_dev == device_ && status.st_ino == inode_;
  }

 private:
  int fd_;
  bool owns_;
  dev_t device_;
  ino_t inode_;
  int error_ = 0;  // the errno of the last failed read
};

// The names of the temporary files while they exist, for a signal that ends
// the run midway: the handler may only read them, and only with lock-free
// loads. A run has at most a few at a time (the expanded text, a listing).
constexpr int kTemporarySlots = 4;
std::atomic<const char*> temporaries_in_use[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Removes the temporary files; unlink is async-signal-safe.
void remove_temporaries_in_use() {
  for (const std::atomic<const char*>& slot : temporaries_in_use) {
    const char* name = slot.load();
    if (name != nullptr) unlink(name);
  }
}

// A signal that ends the run while a temporary file exists removes it first.
// The guard is there while any temporary file is.
class TemporaryGuard {
 public:
  // Records the name in a free slot (false when none is free); the caller
  // holds the ending signals back, so no signal comes between the file's
  // creation and this.
  bool enter(const char* name) {
    for (std::atomic<const char*>& slot : temporaries_in_use) {
      const char* free = nullptr;
      if (slot.compare_exchange_strong(free, name)) {
        if (users_++ == 0)
          guard_ = std::make_unique<EndingSignalGuard<remove_temporaries_in_use>>();
        return true;
      }
    }
    return false;
  }
  void leave(const char* name) {
    for (std::atomic<const char*>& slot : temporaries_in_use) {
      const char* held = name;
      if (slot.compare_exchange_strong(held, nullptr)) {
        if (--users_ == 0) guard_.reset();
        return;
      }
    }
  }

 private:
  int users_ = 0;
  std::unique_ptr<EndingSignalGuard<remove_temporaries_in_use>> guard_;
};

TemporaryGuard temporary_guard;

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

// See ReplacementFile. Everything that allocates comes before the temporary
// file exists, so a lack of memory cannot leave one behind.
class PosixReplacementFile : public ReplacementFile {
 public:
  explicit PosixReplacementFile(bool crlf) : writer_(crlf) {}
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;
  ~PosixReplacementFile() override { abandon(); }

  // False with errno set on failure.
  bool open_for(const std::string& name);

  bool write(std::string_view bytes) override {
    if (fd_ < 0) return false;
    return writer_.put(bytes) || fail(errno);
  }

  bool commit() override;
  std::string error_text() const override { return error_; }

 private:
  bool fail(int error_number) {
    error_ = std::strerror(error_number);
    return false;
  }
  // Closes the file, and removes the temporary one; for a failed run.
  void abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
      EndingSignalsBlocked blocked;
      unlink(temporary_.c_str());
      forget_temporary();
    }
  }
  void forget_temporary() {
    if (guarded_) temporary_guard.leave(temporary_.c_str());
    guarded_ = false;
    temporary_.clear();
  }

  CrlfWriter writer_;
  int fd_ = -1;
  std::string name_;
  std::string temporary_;  // empty when the file is written in place
  bool guarded_ = false;   // temporary_ is removed by a signal that ends the run
  std::string error_;
};

bool PosixReplacementFile::open_for(const std::string& name) {
  name_ = name;
  struct stat target {};
  if (stat(name.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // Written in place; a FIFO without a reader fails at once instead of
    // blocking the run.
    fd_ = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  } else {
    std::uint64_t state = random_seed();
    std::string temporary;
    temporary.reserve(name.size() + 9);
    // The file is created and its name recorded for a signal's cleanup with
    // the ending signals held back, so none comes between the two; likewise
    // for the rename or removal and the forgetting of the name. Mode 0666 as
    // for any new file, so the umask decides the permissions.
    std::size_t slash = name.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    EndingSignalsBlocked blocked;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      make_temporary_name(name, base, &state, &temporary);
      fd_ = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST && errno != EINTR) return false;
    }
    if (fd_ < 0) {
      errno = EEXIST;
      return false;
    }
    temporary_ = std::move(temporary);
    guarded_ = temporary_guard.enter(temporary_.c_str());
  }
  writer_.attach(fd_);
  return true;
}

// There is no fsync: the rename already makes the replacement all or nothing
// against the program's own failures (a full disk, a stop midway), which is
// what matters here, and syncing would cost a large part of the run time.
// Surviving a system crash is not attempted.
bool PosixReplacementFile::commit() {
  if (fd_ < 0) return false;
  bool ok = writer_.flush();
  int error_number = ok ? 0 : errno;
  // A failed close may be the first report of a failed write; the descriptor
  // is gone either way and must not be closed again.
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!temporary_.empty()) {
    EndingSignalsBlocked blocked;
    if (ok && std::rename(temporary_.c_str(), name_.c_str()) != 0) {
      ok = false;
      error_number = errno;
    }
    if (ok) forget_temporary();
  }
  if (!ok) {
    abandon();
    return fail(error_number);
  }
  return true;
}

}  // namespace

bool PosixFileSystem::fail(int error_number) {
  error_ = std::strerror(error_number);
  return false;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_source(const std::string& name, bool pipes) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; it is turned
  // off again once the file is known to be one to read.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(errno);
    return nullptr;
  }
  struct stat status {};
  bool known = fstat(fd, &status) == 0;
  bool taken = known && (S_ISREG(status.st_mode) ||
                         (pipes && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))));
  if (!taken) {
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
  return std::make_unique<FileByteSource>(fd, status);
}

PathKind PosixFileSystem::kind_of(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return PathKind::missing;
  return S_ISDIR(status.st_mode) ? PathKind::directory : PathKind::other;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_standard_input() {
  struct stat status {};
  fstat(STDIN_FILENO, &status);
  return std::make_unique<FileByteSource>(STDIN_FILENO, status, false);
}

bool PosixFileSystem::is_source(const std::string& name, const ByteSource& source) {
  struct stat status {};
  const auto* file = dynamic_cast<const FileByteSource*>(&source);
  return file != nullptr && stat(name.c_str(), &status) == 0 && file->is_file(status);
}

// The file is opened without O_TRUNC and emptied only once the open
// descriptor is known not to be the source's file, so no other name for the
// same file can slip in between the check and the emptying.
bool PosixFileSystem::create_empty(const std::string& name, const ByteSource& source) {
  // O_NONBLOCK: a FIFO of that name without a reader fails the open at once
  // instead of blocking it; a plain file is not affected.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno);
  struct stat status {};
  bool ok = fstat(fd, &status) == 0;
  int error_number = ok ? 0 : errno;
  const auto* file = dynamic_cast<const FileByteSource*>(&source);
  if (ok && file != nullptr && file->is_file(status)) {
    ok = false;
    error_number = EEXIST;
  }
  // Only a plain file has a length to cut, as with O_TRUNC: a FIFO or a
  // device is opened and left as it is.
  if (ok && S_ISREG(status.st_mode)) {
    int cut;
    do cut = ftruncate(fd, 0);
    while (cut != 0 && errno == EINTR);
    ok = cut == 0;
    if (!ok) error_number = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  return ok || fail(error_number);
}

std::unique_ptr<ReplacementFile> PosixFileSystem::create_replacement(const std::string& name,
                                                                     bool crlf) {
  auto file = std::make_unique<PosixReplacementFile>(crlf);
  if (!file->open_for(name)) {
    fail(errno);
    return nullptr;
  }
  return file;
}

}  // namespace m30
