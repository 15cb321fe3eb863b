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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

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

// What stat says of a name, and whether it said anything.
struct Status {
  bool known = false;
  struct stat of {};

  static Status of_name(const std::string& name) {
    Status status;
    status.known = stat(name.c_str(), &status.of) == 0;
    return status;
  }
  bool same_file(const struct stat& other) const {
    return known && of.st_dev == other.st_dev && of.st_ino == other.st_ino;
  }
};

// The folder part of a name, "." for a name without one.
std::string folder_of(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : name.substr(0, slash);
}

// The name that writing name replaces: while its last part is a symbolic
// link, the link's target (a relative one read from the link's own folder),
// as open(2) follows it. The result may not exist (a dangling link). False,
// with errno set, on a loop or an unreadable link.
bool follow_links(const std::string& name, std::string* target) {
  std::string at = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      *target = std::move(at);
      return true;
    }
    // The links of /proc tell no size; a text that fills the buffer may be
    // cut short.
    std::size_t room = static_cast<std::size_t>(link.st_size > PATH_MAX ? link.st_size : PATH_MAX);
    std::string text(room + 1, '\0');
    ssize_t n = readlink(at.c_str(), text.data(), text.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) == text.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    text.resize(static_cast<std::size_t>(n));
    if (text.empty() || text[0] != '/') {
      std::size_t slash = at.rfind('/');
      text.insert(0, slash == std::string::npos ? std::string() : at.substr(0, slash + 1));
    }
    at = std::move(text);
  }
  errno = ELOOP;
  return false;
}

// The system's folder for temporary files: $TMPDIR, or else /tmp.
std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? std::string(folder) : std::string("/tmp");
}

// A new file of a fresh name beside name, of the mode (less the umask), or
// -1 with errno set. Ending signals must be held back by the caller, so that
// the caller records or removes the name before one comes.
int create_beside(const std::string& name, std::string* temporary, mode_t mode) {
  std::uint64_t state = random_seed();
  std::size_t slash = name.rfind('/');
  std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    make_temporary_name(name, base, &state, temporary);
    int fd = open(temporary->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A file that no name reaches, in the system's folder for temporary files:
// made under a fresh name that is removed at once, readable by no one else
// for the moment it has one. -1 with errno set.
int create_unnamed() {
  std::string temporary;
  EndingSignalsBlocked blocked;
  int fd = create_beside(temporary_folder() + "/macro_30", &temporary, 0600);
  if (fd >= 0) unlink(temporary.c_str());
  return fd;
}

// The mode a new file gets: 0666 less the umask, as open(2) gives it.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file is given the owner and permissions of the one it replaces, as
// far as the user may set them: the owner and group where allowed (only the
// superuser gives a file to another user, a user only to a group of theirs),
// then the permission bits. Returns the whole mode the file is to end with:
// the set-user-ID, set-group-ID and sticky bits go back after the last
// write, as a write by anyone but the superuser clears the first two, and
// the set-ID bits only where the owner and group they go with are kept.
// Failures leave the file as it was made.
mode_t take_owner_and_mode(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      mode &= ~static_cast<mode_t>(S_ISGID);
    }
  }
  fchmod(fd, mode & 0777);
  return mode;
}

// Copies the bytes of from, from its start, to the end of to. False with
// errno set.
bool copy_file(int from, int to) {
  char buffer[std::size_t{64} << 10];
  for (off_t at = 0;;) {
    ssize_t n = pread(from, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(to, buffer, static_cast<std::size_t>(n))) return false;
    at += n;
  }
}

// Whether a rename over the file would be refused although the user may
// write it: another user's file in a folder with the sticky bit (as /tmp),
// which only the file's or the folder's owner (or the superuser) may replace.
bool sticky_keeps(const std::string& name, const struct stat& file) {
  uid_t user = geteuid();
  if (user == 0 || file.st_uid == user) return false;
  Status folder = Status::of_name(folder_of(name));
  return folder.known && (folder.of.st_mode & S_ISVTX) != 0 && folder.of.st_uid != user;
}

// See HeldFile. The file is written as it is given and read back with
// pread, from its own place.
class PosixHeldFile : public HeldFile {
 public:
  PosixHeldFile() : writer_(false) {}
  PosixHeldFile(const PosixHeldFile&) = delete;
  PosixHeldFile& operator=(const PosixHeldFile&) = delete;
  ~PosixHeldFile() override {
    if (fd_ >= 0) close(fd_);
  }

  // False with errno set.
  bool open() {
    fd_ = create_unnamed();
    if (fd_ < 0) return false;
    writer_.attach(fd_);
    return true;
  }
  int fd() const { return fd_; }

  bool write(std::string_view bytes) override { return writer_.put(bytes) || fail(errno); }
  bool finish() override { return writer_.flush() || fail(errno); }
  std::string error_text() const override { return error_; }

  long read(char* buffer, std::size_t size) override {
    if (size > SSIZE_MAX) size = SSIZE_MAX;
    for (;;) {
      ssize_t n = pread(fd_, buffer, size, read_at_);
      if (n >= 0) {
        read_at_ += n;
        return static_cast<long>(n);
      }
      if (errno != EINTR) return fail(errno) ? 0 : -1;
    }
  }

 private:
  bool fail(int error_number) {
    error_ = std::strerror(error_number);
    return false;
  }

  CrlfWriter writer_;
  int fd_ = -1;
  off_t read_at_ = 0;
  std::string error_;
};

// See ReplacementFile. Everything that allocates comes before the temporary
// file exists, so a lack of memory cannot leave one behind.
class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile() : writer_(false) {}
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;
  ~PosixReplacementFile() override {
    abandon();
    drop_old();
  }

  // False with the reason in error_text().
  bool open_for(const std::string& name);

  bool write(std::string_view bytes) override {
    if (held_ != nullptr) return held_->write(bytes) || fail_with(held_->error_text());
    if (fd_ < 0) return false;
    return writer_.put(bytes) || fail(errno);
  }

  bool finish() override;
  bool commit() override;
  bool writes_in_place() const override { return held_ != nullptr || in_place_; }
  bool undo() override;
  std::string error_text() const override { return error_; }

 private:
  bool fail(int error_number) { return fail_with(std::strerror(error_number)); }
  bool fail_with(std::string reason) {
    error_ = std::move(reason);
    return false;
  }
  bool open_beside(const std::string& name, const Status& existing);
  bool hold_for(int target, bool cut);
  bool commit_held();
  void keep_old();
  void drop_old();
  // Closes the files, and removes the temporary one; for a failed run.
  void abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (target_ >= 0) close(target_);
    target_ = -1;
    held_.reset();
    if (!temporary_.empty()) {
      EndingSignalsBlocked blocked;
      unlink(temporary_.c_str());
      forget(temporary_, guarded_);
    }
  }
  static void forget(std::string& name, bool& guarded) {
    if (guarded) temporary_guard.leave(name.c_str());
    guarded = false;
    name.clear();
  }

  CrlfWriter writer_;
  int fd_ = -1;  // the temporary file beside the final name, or the null device
  bool finished_ = false;
  bool in_place_ = false;  // committed by writing the final file itself
  mode_t final_mode_ = 0;  // given back after the last write, when it has more than 0777
  std::string name_;
  std::string temporary_;  // empty when the file is written in place
  bool guarded_ = false;   // temporary_ is removed by a signal that ends the run
  // After a commit by rename: the second name kept for the old file until
  // the object goes, and whether there was one (no old file: undo removes).
  std::string old_;
  bool old_guarded_ = false;
  bool had_old_ = false;
  bool committed_ = false;
  bool renamed_ = false;  // committed by the rename
  // Written at the commit: the text held until then, the final file, and
  // whether that is a plain file to be emptied first.
  std::unique_ptr<PosixHeldFile> held_;
  int target_ = -1;
  bool cut_target_ = false;
  std::string error_;
};

bool PosixReplacementFile::open_for(const std::string& name) {
  Status target = Status::of_name(name);
  if (target.known && S_ISDIR(target.of.st_mode)) return fail(EISDIR);
  if (target.known && !S_ISREG(target.of.st_mode)) {
    // A FIFO without a reader fails at once instead of blocking the run.
    int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // What the null device takes is dropped anyway: it needs no holding.
    if (Status::of_name("/dev/null").same_file(target.of)) {
      fd_ = fd;
      writer_.attach(fd_);
      return true;
    }
    return hold_for(fd, false);
  }
  for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_stream {};
    if (target.known && fstat(stream, &open_stream) == 0 && target.same_file(open_stream)) {
      int fd = fcntl(stream, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) return fail(errno);
      return hold_for(fd, false);
    }
  }
  std::string final_name;
  if (!follow_links(name, &final_name)) return fail(errno);
  if (target.known && !Status::of_name(final_name).same_file(target.of)) {
    // A link the system follows in a way of its own (the links of /proc):
    // written through, in place.
    final_name = name;
  }
  int error_number = 0;
  if (target.known && sticky_keeps(final_name, target.of)) {
    error_number = EPERM;
  } else if (open_beside(final_name, target)) {
    return true;
  } else {
    error_number = errno;
  }
  if (target.known && (error_number == EACCES || error_number == EPERM)) {
    // The folder takes no new file, or keeps this one from being replaced,
    // but the file may be writable: it is written in place after the
    // verdict, as compilers do.
    int fd = open(final_name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) return hold_for(fd, true);
    if (error_number == EPERM) error_number = errno;
  }
  return fail(error_number);
}

// The file is created and its name recorded for a signal's cleanup with the
// ending signals held back, so none comes between the two; likewise for the
// rename or removal and the forgetting of the name. It is made readable by
// its owner alone, and given its final owner and permissions before any
// byte is written.
bool PosixReplacementFile::open_beside(const std::string& name, const Status& existing) {
  std::string temporary;
  temporary.reserve(name.size() + 9);
  old_.reserve(name.size() + 9);
  name_ = name;
  EndingSignalsBlocked blocked;
  fd_ = create_beside(name, &temporary, 0600);
  if (fd_ < 0) return false;
  temporary_ = std::move(temporary);
  guarded_ = temporary_guard.enter(temporary_.c_str());
  if (existing.known) {
    final_mode_ = take_owner_and_mode(fd_, existing.of);
  } else {
    fchmod(fd_, new_file_mode());
  }
  writer_.attach(fd_);
  return true;
}

bool PosixReplacementFile::hold_for(int target, bool cut) {
  target_ = target;
  cut_target_ = cut;
  held_ = std::make_unique<PosixHeldFile>();
  if (held_->open()) return true;
  int error_number = errno;
  abandon();
  return fail_with(std::string(std::strerror(error_number)) + " (holding the text in " +
                   temporary_folder() + ")");
}

// There is no fsync: the rename already makes the replacement all or nothing
// against the program's own failures (a full disk, a stop midway), which is
// what matters here, and syncing would cost a large part of the run time.
// Surviving a system crash is not attempted.
bool PosixReplacementFile::finish() {
  if (finished_) return true;
  if (held_ != nullptr) {
    if (held_->finish()) return finished_ = true;
    std::string reason = held_->error_text();
    abandon();
    return fail_with(std::move(reason));
  }
  if (fd_ < 0) return false;
  bool ok = writer_.flush();
  int error_number = ok ? 0 : errno;
  if (ok && (final_mode_ & 07000) != 0) fchmod(fd_, final_mode_);
  // A failed close may be the first report of a failed write; the descriptor
  // is gone either way and must not be closed again.
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    abandon();
    return fail(error_number);
  }
  return finished_ = true;
}

bool PosixReplacementFile::commit() {
  if (!finish()) return false;
  if (held_ != nullptr) return commit_held();
  committed_ = true;
  if (temporary_.empty()) return true;  // the null device
  EndingSignalsBlocked blocked;
  keep_old();
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    int error_number = errno;
    committed_ = false;
    drop_old();
    abandon();
    return fail(error_number);
  }
  forget(temporary_, guarded_);
  renamed_ = true;
  return true;
}

// A second name for the file the rename is about to replace, so that undo()
// can put it back: a hard link beside it. Where the system makes none (a
// file system without hard links, another user's file), there is no way
// back. Called with the ending signals held back.
void PosixReplacementFile::keep_old() {
  struct stat old {};
  had_old_ = lstat(name_.c_str(), &old) == 0;
  if (!had_old_) return;
  std::uint64_t state = random_seed();
  std::size_t slash = name_.rfind('/');
  std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    make_temporary_name(name_, base, &state, &old_);
    if (link(name_.c_str(), old_.c_str()) == 0) {
      old_guarded_ = temporary_guard.enter(old_.c_str());
      return;
    }
    if (errno != EEXIST && errno != EINTR) break;
  }
  old_.clear();
}

void PosixReplacementFile::drop_old() {
  if (old_.empty()) return;
  EndingSignalsBlocked blocked;
  unlink(old_.c_str());
  forget(old_, old_guarded_);
}

bool PosixReplacementFile::undo() {
  if (!committed_) return true;
  if (in_place_) return fail_with("written in place, it cannot be put back");
  if (!renamed_) return true;  // the null device: nothing was put anywhere
  EndingSignalsBlocked blocked;
  if (!had_old_) {
    if (unlink(name_.c_str()) != 0) return fail(errno);
  } else if (old_.empty()) {
    return fail_with("the file it replaced was kept under no other name");
  } else {
    if (std::rename(old_.c_str(), name_.c_str()) != 0) return fail(errno);
    forget(old_, old_guarded_);
  }
  committed_ = false;
  renamed_ = false;
  return true;
}

// The held text goes to the final file now, a plain file emptied first. A
// failure on the way may leave that file in part, as for any file written in
// place; either way there is no way back.
bool PosixReplacementFile::commit_held() {
  committed_ = true;
  in_place_ = true;
  bool ok = true;
  if (cut_target_) {
    int cut;
    do cut = ftruncate(target_, 0);
    while (cut != 0 && errno == EINTR);
    ok = cut == 0;
  }
  ok = ok && copy_file(held_->fd(), target_);
  int error_number = ok ? 0 : errno;
  int target = target_;
  target_ = -1;
  if (close(target) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  held_.reset();
  return ok || fail(error_number);
}
}  // namespace

bool PosixFileSystem::fail(int error_number) {
  error_ = std::strerror(error_number);
  return false;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_source(const std::string& name, bool pipes) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; it is turned
  // off again once the file is known to be one to read. A FIFO that is to be
  // read is opened without it, so that the open waits for its writer as
  // cat's does: opened before the writer, it would read as empty at once.
  struct stat named {};
  bool wait_for_writer = pipes && stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  int fd;
  do fd = open(name.c_str(), O_RDONLY | (wait_for_writer ? 0 : O_NONBLOCK) | O_CLOEXEC);
  while (fd < 0 && errno == EINTR && wait_for_writer);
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

std::unique_ptr<ReplacementFile> PosixFileSystem::create_replacement(const std::string& name) {
  auto file = std::make_unique<PosixReplacementFile>();
  if (!file->open_for(name)) {
    error_ = file->error_text();
    return nullptr;
  }
  return file;
}

std::unique_ptr<HeldFile> PosixFileSystem::create_held() {
  auto file = std::make_unique<PosixHeldFile>();
  if (!file->open()) {
    error_ =
        std::string(std::strerror(errno)) + " (holding the text in " + temporary_folder() + ")";
    return nullptr;
  }
  return file;
}

bool PosixFileSystem::is_standard_output(const std::string& name) {
  Status file = Status::of_name(name);
  struct stat output {};
  return file.known && fstat(STDOUT_FILENO, &output) == 0 && file.same_file(output) &&
         !Status::of_name("/dev/null").same_file(output);
}

// What replacing a name would replace: the file its links lead to, or for a
// name not there yet, its folder and last part.
bool PosixFileSystem::same_output_file(const std::string& a, const std::string& b) {
  std::string final_a;
  std::string final_b;
  if (!follow_links(a, &final_a) || !follow_links(b, &final_b)) return false;
  Status file_a = Status::of_name(final_a);
  Status file_b = Status::of_name(final_b);
  if (file_a.known != file_b.known) return false;
  if (file_a.known) return S_ISREG(file_a.of.st_mode) && file_b.same_file(file_a.of);
  auto last_part = [](const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
  };
  Status folder_a = Status::of_name(folder_of(final_a));
  return last_part(final_a) == last_part(final_b) &&
         Status::of_name(folder_of(final_b)).same_file(folder_a.of) && folder_a.known;
}

}  // namespace m30
