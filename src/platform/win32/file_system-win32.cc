#include "file_system-win32.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "crlf_writer-win32.h"
#include "error_text-win32.h"
#include "temporary_name.h"
#include "wide_text-win32.h"

namespace m30 {

namespace {

// The identity of an open file: its volume and its number there, the same
// whichever name or link reached it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool known = false;

  static FileIdentity of(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow,
            true};
  }
  // Unknown for what is no disk file (a console, a pipe).
  static FileIdentity of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information)) {
      return {};
    }
    return of(information);
  }
  bool same_as(const FileIdentity& other) const {
    return known && other.known && volume == other.volume && index_high == other.index_high &&
           index_low == other.index_low;
  }
};

class FileByteSource : public ByteSource {
 public:
  // owns: the handle is closed with the source (not so standard input's).
  FileByteSource(HANDLE file, FileIdentity identity, bool owns)
      : file_(file), owns_(owns), identity_(identity) {}
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override {
    if (owns_) CloseHandle(file_);
  }

  long read(char* buffer, std::size_t size) override {
    DWORD want = static_cast<DWORD>(size > kMaxTransfer ? kMaxTransfer : size);
    DWORD got = 0;
    if (ReadFile(file_, buffer, want, &got, nullptr)) return static_cast<long>(got);
    // A pipe whose writer has closed its end reports that as an error.
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;
    error_ = error;
    return -1;
  }

  std::string error_text() const override {
    return error_ == 0 ? std::string() : system_error_text(error_);
  }

  const FileIdentity& identity() const { return identity_; }

 private:
  HANDLE file_;
  bool owns_;
  FileIdentity identity_;
  DWORD error_ = 0;  // the error of the last failed read
};

// Why name could not be opened: the system's error, except that a directory
// (which CreateFileW refuses as access denied) is named as such.
DWORD open_error(const std::wstring& name, DWORD error) {
  if (error != ERROR_ACCESS_DENIED) return error;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return kErrorDirectoryNotSupported;
  }
  return error;
}

// Turns *name into the full path it stands for; false when that fails.
bool make_full_path(std::wstring* name) {
  DWORD needed = GetFullPathNameW(name->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(name->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  full.resize(length);
  *name = std::move(full);
  return true;
}

// Where the base name starts: after the last "/" or "\", or after the
// drive of "C:name".
std::size_t base_name_start(const std::wstring& name) {
  std::size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) return slash + 1;
  if (name.size() >= 2 && name[1] == L':') return 2;
  return 0;
}

std::uint64_t random_seed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  std::uint64_t seed = static_cast<std::uint64_t>(counter.QuadPart);
  seed ^= static_cast<std::uint64_t>(GetCurrentProcessId()) << 40;
  int local = 0;
  seed ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local));
  return seed;
}

// Puts the temporary file in the place of target. An existing target is
// replaced with ReplaceFileW, so the file keeps its attributes and
// permissions as an edited file would, and the old one is kept under the
// name backup; a new one comes by a rename.
bool put_in_place(const std::wstring& target, const std::wstring& temporary,
                  const std::wstring& backup, DWORD* error) {
  DWORD attributes = GetFileAttributesW(target.c_str());
  // A directory is never replaced. Windows refuses that itself, but Wine's
  // ReplaceFileW moves the directory aside.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = kErrorDirectoryNotSupported;
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return true;
    }
    DWORD replace_error = GetLastError();
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT: the new text is still under the
    // temporary name, and the old file under its own or the backup's, so
    // the rename below completes the replacement (the caller looks for the
    // backup). ERROR_FILE_NOT_FOUND: the target went away meanwhile. Any
    // other error left the target as it was.
    if (replace_error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        replace_error != ERROR_FILE_NOT_FOUND) {
      *error = replace_error;
      return false;
    }
  }
  if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  *error = GetLastError();
  return false;
}

// Sets or clears the mark that has the system delete file once its last
// handle is closed; false when that fails.
bool set_delete_on_close(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The system's folder for temporary files (GetTempPathW), with its last
// separator; empty when it cannot be had.
std::wstring temporary_folder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) return {};
  folder.resize(length);
  return folder;
}

// Why no text could be held: the system's reason and the folder tried (the
// output is named by the message itself).
std::string holding_error_text(DWORD error) {
  std::wstring folder = temporary_folder();
  std::string named =
      folder.empty() ? std::string("the folder for temporary files") : to_utf8(folder);
  return system_error_text(error) + " (holding the text in " + named + ")";
}

// A new file of a fresh name in folder (which ends in its separator), to be
// read and written and removed by the system once its handle is closed, also
// when the program ends midway; INVALID_HANDLE_VALUE with *error set.
HANDLE create_unnamed(const std::wstring& folder, DWORD* error) {
  std::uint64_t state = random_seed();
  std::wstring base = folder + L"macro_30";
  std::wstring temporary;
  *error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    make_temporary_name(base, folder.size(), &state, &temporary);
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    *error = GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The file an open handle reaches, its links followed, as a full path; the
// "\\?\" the system puts before a path on a drive is left out. False when
// the system cannot tell.
bool final_path_of(HANDLE file, std::wstring* path) {
  std::wstring found(MAX_PATH + 1, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, found.data(), static_cast<DWORD>(found.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= found.size()) {
    found.assign(length + 1, L'\0');
    length = GetFinalPathNameByHandleW(file, found.data(), static_cast<DWORD>(found.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= found.size()) return false;
  found.resize(length);
  constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
  if (found.size() >= kLongPrefix.size() + 2 && std::wstring_view(found).starts_with(kLongPrefix) &&
      found[kLongPrefix.size() + 1] == L':') {
    found.erase(0, kLongPrefix.size());
  }
  *path = std::move(found);
  return true;
}

// Copies the bytes of from, from its start, to to. False with *error set.
bool copy_file(HANDLE from, HANDLE to, DWORD* error) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) {
    *error = GetLastError();
    return false;
  }
  char buffer[std::size_t{64} << 10];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) {
      *error = GetLastError();
      return false;
    }
    if (got == 0) return true;
    if (!write_all(to, buffer, got, error)) return false;
  }
}

// See HeldFile: a file of the system's folder for temporary files, removed
// by the system with its handle.
class Win32HeldFile : public HeldFile {
 public:
  Win32HeldFile() : writer_(false) {}
  Win32HeldFile(const Win32HeldFile&) = delete;
  Win32HeldFile& operator=(const Win32HeldFile&) = delete;
  ~Win32HeldFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }

  // 0, or the Windows error code of the failure.
  DWORD open() {
    std::wstring folder = temporary_folder();
    if (folder.empty()) return GetLastError() != 0 ? GetLastError() : ERROR_PATH_NOT_FOUND;
    DWORD error = 0;
    file_ = create_unnamed(folder, &error);
    if (file_ == INVALID_HANDLE_VALUE) return error;
    writer_.attach(file_);
    return 0;
  }
  HANDLE handle() const { return file_; }

  bool write(std::string_view bytes) override {
    return writer_.put(bytes) || fail(writer_.error());
  }
  bool finish() override {
    if (!writer_.flush()) return fail(writer_.error());
    LARGE_INTEGER start{};
    return SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) || fail(GetLastError());
  }
  std::string error_text() const override { return system_error_text(error_); }

  long read(char* buffer, std::size_t size) override {
    DWORD want = static_cast<DWORD>(size > kMaxTransfer ? kMaxTransfer : size);
    DWORD got = 0;
    if (!ReadFile(file_, buffer, want, &got, nullptr)) return -1;
    return static_cast<long>(got);
  }

 private:
  bool fail(DWORD error) {
    error_ = error;
    return false;
  }

  Win32CrlfWriter writer_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

// See ReplacementFile. Everything that allocates comes before the temporary
// file exists, so a lack of memory cannot leave one behind. Windows keeps a
// replaced file's attributes and permissions itself (ReplaceFileW).
class Win32ReplacementFile : public ReplacementFile {
 public:
  Win32ReplacementFile() : writer_(false) {}
  Win32ReplacementFile(const Win32ReplacementFile&) = delete;
  Win32ReplacementFile& operator=(const Win32ReplacementFile&) = delete;
  ~Win32ReplacementFile() override {
    abandon();
    if (!old_.empty()) DeleteFileW(old_.c_str());
  }

  // 0, or the Windows error code of the failure, with reason() where that
  // alone does not say it.
  DWORD open_for(const std::string& name);
  const std::string& reason() const { return reason_; }

  bool write(std::string_view bytes) override {
    if (held_ != nullptr) return held_->write(bytes) || fail(0, held_->error_text());
    if (file_ == INVALID_HANDLE_VALUE) return false;
    return writer_.put(bytes) || fail(writer_.error());
  }

  bool finish() override;
  bool commit() override;
  bool writes_in_place() const override { return held_ != nullptr || in_place_; }
  bool undo() override;
  std::string error_text() const override {
    return reason_.empty() ? system_error_text(error_) : reason_;
  }

 private:
  bool fail(DWORD error, std::string reason = {}) {
    error_ = error;
    reason_ = std::move(reason);
    return false;
  }
  DWORD open_beside();
  DWORD hold_for(HANDLE target, bool cut);
  bool commit_held();
  // Closes the files, and removes the temporary one; for a failed run.
  void abandon() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (target_ != INVALID_HANDLE_VALUE) CloseHandle(target_);
    target_ = INVALID_HANDLE_VALUE;
    held_.reset();
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

  Win32CrlfWriter writer_;
  bool finished_ = false;
  bool committed_ = false;
  bool in_place_ = false;  // committed by writing the final file itself
  bool renamed_ = false;   // committed by ReplaceFileW or a rename
  // After a commit by ReplaceFileW: the name the old file is kept under
  // until the object goes (empty when none is), and whether there was one.
  std::wstring old_;
  bool had_old_ = false;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // the temporary file beside the final name, or NUL
  std::wstring target_name_;
  std::wstring temporary_;  // empty when the file is written in place
  // Written at the commit: the text held until then, the final file, and
  // whether that is a disk file to be emptied first.
  std::unique_ptr<Win32HeldFile> held_;
  HANDLE target_ = INVALID_HANDLE_VALUE;
  bool cut_target_ = false;
  DWORD error_ = 0;
  std::string reason_;
};

DWORD Win32ReplacementFile::open_for(const std::string& name) {
  if (!to_utf16(name, &target_name_)) return ERROR_NO_UNICODE_TRANSLATION;
  // Full paths from here on: Wine's ReplaceFileW fails on a name without a
  // folder (ERROR_DIRECTORY), and Windows makes every name full anyway.
  if (!make_full_path(&target_name_)) return GetLastError();
  // What is there already: no access asked, so this works on any file. A
  // symbolic link is followed to the file it leads to.
  HANDLE existing =
      CreateFileW(target_name_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD type = FILE_TYPE_DISK;
  bool directory = false;
  bool exists = existing != INVALID_HANDLE_VALUE;
  if (exists) {
    type = GetFileType(existing);
    BY_HANDLE_FILE_INFORMATION information{};
    directory = type == FILE_TYPE_DISK && GetFileInformationByHandle(existing, &information) &&
                (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::wstring final_path;
    if (type == FILE_TYPE_DISK && !directory && final_path_of(existing, &final_path)) {
      target_name_ = std::move(final_path);
    }
    CloseHandle(existing);
  }
  if (directory) return kErrorDirectoryNotSupported;
  if (type != FILE_TYPE_DISK) {
    // A device, a console or a pipe, written in place at the commit; NUL,
    // which drops what it takes, at once.
    HANDLE file =
        CreateFileW(target_name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    std::wstring_view base = std::wstring_view(target_name_).substr(base_name_start(target_name_));
    if (CompareStringOrdinal(base.data(), static_cast<int>(base.size()), L"NUL", 3, TRUE) ==
        CSTR_EQUAL) {
      file_ = file;
      writer_.attach(file_);
      return 0;
    }
    return hold_for(file, false);
  }
  DWORD error = open_beside();
  if (error != ERROR_ACCESS_DENIED || !exists) return error;
  // The folder takes no new file, but the file may be writable: it is
  // written in place after the verdict, as compilers do.
  HANDLE file = CreateFileW(target_name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error;
  return hold_for(file, true);
}

DWORD Win32ReplacementFile::open_beside() {
  std::uint64_t state = random_seed();
  std::wstring temporary;
  temporary.reserve(target_name_.size() + 9);
  old_.reserve(target_name_.size() + 9);
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
    make_temporary_name(target_name_, base_name_start(target_name_), &state, &temporary);
    file_ = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
  }
  if (file_ == INVALID_HANDLE_VALUE) return error;
  temporary_ = std::move(temporary);
  // Marked for deletion while it is written: should the run end before the
  // commit (Ctrl-C, the window closed, the process ended), the system
  // removes the file as it closes the handle. Where the mark cannot be set,
  // only a run that ends normally removes it.
  set_delete_on_close(file_, true);
  writer_.attach(file_);
  return 0;
}

DWORD Win32ReplacementFile::hold_for(HANDLE target, bool cut) {
  target_ = target;
  cut_target_ = cut;
  held_ = std::make_unique<Win32HeldFile>();
  DWORD error = held_->open();
  if (error != 0) {
    abandon();
    fail(error, holding_error_text(error));
  }
  return error;
}

// There is no FlushFileBuffers: the replacement is already all or nothing
// against the program's own failures (a full disk, a stop midway), and
// surviving a system crash is not attempted.
// The file stays open until the commit: closed, it would go with its mark
// for deletion.
bool Win32ReplacementFile::finish() {
  if (finished_) return true;
  if (held_ != nullptr) {
    if (held_->finish()) return finished_ = true;
    std::string reason = held_->error_text();
    abandon();
    return fail(0, std::move(reason));
  }
  if (file_ == INVALID_HANDLE_VALUE) return false;
  if (writer_.flush()) return finished_ = true;
  DWORD error = writer_.error();
  abandon();
  return fail(error);
}

bool Win32ReplacementFile::commit() {
  if (!finish()) return false;
  committed_ = true;
  if (held_ != nullptr) return commit_held();
  bool ok = true;
  DWORD error = 0;
  if (!temporary_.empty() && !set_delete_on_close(file_, false)) {
    ok = false;
    error = GetLastError();
  }
  // A failed close may be the first report of a failed write; the handle is
  // gone either way.
  HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (ok && !temporary_.empty()) {
    had_old_ = GetFileAttributesW(target_name_.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::uint64_t state = random_seed();
    make_temporary_name(target_name_, base_name_start(target_name_), &state, &old_);
    ok = put_in_place(target_name_, temporary_, old_, &error);
    if (!ok || GetFileAttributesW(old_.c_str()) == INVALID_FILE_ATTRIBUTES) old_.clear();
    renamed_ = ok;
  }
  if (!ok) {
    committed_ = false;
    abandon();
    return fail(error);
  }
  temporary_.clear();
  return true;
}

bool Win32ReplacementFile::undo() {
  if (!committed_) return true;
  if (in_place_) return fail(0, "written in place, it cannot be put back");
  if (!renamed_) return true;  // NUL: nothing was put anywhere
  if (!had_old_) {
    if (!DeleteFileW(target_name_.c_str())) return fail(GetLastError());
  } else if (old_.empty()) {
    return fail(0, "the file it replaced was kept under no other name");
  } else {
    if (!MoveFileExW(old_.c_str(), target_name_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return fail(GetLastError());
    }
    old_.clear();
  }
  committed_ = false;
  renamed_ = false;
  return true;
}

// The held text goes to the final file now, a disk file emptied first. A
// failure on the way may leave that file in part, as for any file written in
// place.
bool Win32ReplacementFile::commit_held() {
  in_place_ = true;
  DWORD error = 0;
  bool ok = !cut_target_ || SetEndOfFile(target_) || ((error = GetLastError()), false);
  ok = ok && copy_file(held_->handle(), target_, &error);
  HANDLE target = target_;
  target_ = INVALID_HANDLE_VALUE;
  if (!CloseHandle(target) && ok) {
    ok = false;
    error = GetLastError();
  }
  held_.reset();
  return ok || fail(error);
}

}  // namespace

PathKind Win32FileSystem::kind_of(const std::string& name) {
  std::wstring wide;
  if (!to_utf16(name, &wide)) return PathKind::missing;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::directory : PathKind::other;
}

std::unique_ptr<ByteSource> Win32FileSystem::open_source(const std::string& name, bool pipes) {
  std::wstring wide;
  if (!to_utf16(name, &wide)) {
    last_error_ = ERROR_NO_UNICODE_TRANSLATION;
    reason_.clear();
    return nullptr;
  }
  // Others may go on reading, writing or renaming the source meanwhile, as
  // on a POSIX system.
  HANDLE file = CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    last_error_ = open_error(wide, GetLastError());
    reason_.clear();
    return nullptr;
  }
  // A device (CON, NUL, COM1, ...), a pipe or a directory is no source.
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD error = 0;
  DWORD type = GetFileType(file);
  if (pipes && type == FILE_TYPE_PIPE) {
    return std::make_unique<FileByteSource>(file, FileIdentity{}, true);
  }
  if (type != FILE_TYPE_DISK) {
    error = ERROR_NOT_SUPPORTED;
  } else if (!GetFileInformationByHandle(file, &information)) {
    error = GetLastError();
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = kErrorDirectoryNotSupported;
  }
  if (error != 0) {
    CloseHandle(file);
    last_error_ = error;
    reason_.clear();
    return nullptr;
  }
  return std::make_unique<FileByteSource>(file, FileIdentity::of(information), true);
}

std::unique_ptr<ByteSource> Win32FileSystem::open_standard_input() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return std::make_unique<FileByteSource>(input, FileIdentity::of(input), false);
}

std::string Win32FileSystem::error_text() const {
  if (!reason_.empty()) return reason_;
  return last_error_ == 0 ? std::string() : system_error_text(last_error_);
}

bool Win32FileSystem::is_source(const std::string& name, const ByteSource& source) {
  const auto* reading = dynamic_cast<const FileByteSource*>(&source);
  std::wstring wide;
  if (reading == nullptr || !to_utf16(name, &wide)) return false;
  HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool same = reading->identity().same_as(FileIdentity::of(file));
  CloseHandle(file);
  return same;
}

// The file is opened without being cut and emptied only once the open handle
// is known not to be the source's file, so no other name for the same file
// can slip in between the check and the emptying.
bool Win32FileSystem::create_empty(const std::string& name, const ByteSource& source) {
  std::wstring wide;
  if (!to_utf16(name, &wide)) {
    last_error_ = ERROR_NO_UNICODE_TRANSLATION;
    reason_.clear();
    return false;
  }
  // OPEN_ALWAYS and then a cut to length 0, not CREATE_ALWAYS, which refuses
  // an existing hidden or system file and resets the attributes of others.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    last_error_ = open_error(wide, GetLastError());
    reason_.clear();
    return false;
  }
  bool ok = true;
  DWORD error = 0;
  const auto* reading = dynamic_cast<const FileByteSource*>(&source);
  if (reading != nullptr && reading->identity().same_as(FileIdentity::of(file))) {
    ok = false;
    error = ERROR_FILE_EXISTS;
  }
  // A device such as NUL has no length to cut.
  if (ok && GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file)) {
    ok = false;
    error = GetLastError();
  }
  if (!CloseHandle(file) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    last_error_ = error;
    reason_.clear();
  }
  return ok;
}

std::unique_ptr<ReplacementFile> Win32FileSystem::create_replacement(const std::string& name) {
  auto file = std::make_unique<Win32ReplacementFile>();
  DWORD error = file->open_for(name);
  if (error != 0) {
    last_error_ = error;
    reason_ = file->reason();
    return nullptr;
  }
  return file;
}

std::unique_ptr<HeldFile> Win32FileSystem::create_held() {
  auto file = std::make_unique<Win32HeldFile>();
  DWORD error = file->open();
  if (error != 0) {
    last_error_ = error;
    reason_ = holding_error_text(error);
    return nullptr;
  }
  return file;
}

bool Win32FileSystem::is_standard_output(const std::string& name) {
  std::wstring wide;
  if (!to_utf16(name, &wide)) return false;
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
  HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool same = FileIdentity::of(file).same_as(FileIdentity::of(output));
  CloseHandle(file);
  return same;
}

// What replacing a name would replace: an existing disk file, known by its
// identity whatever links lead to it, or for a name not there yet its full
// path, in any letter case as Windows compares names.
bool Win32FileSystem::same_output_file(const std::string& a, const std::string& b) {
  std::wstring wide_a;
  std::wstring wide_b;
  if (!to_utf16(a, &wide_a) || !to_utf16(b, &wide_b)) return false;
  auto identity = [](const std::wstring& name) {
    HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::make_pair(false, FileIdentity{});
    FileIdentity found = FileIdentity::of(file);
    CloseHandle(file);
    return std::make_pair(true, found);
  };
  auto [exists_a, file_a] = identity(wide_a);
  auto [exists_b, file_b] = identity(wide_b);
  if (exists_a != exists_b) return false;
  if (exists_a) return file_a.same_as(file_b);
  if (!make_full_path(&wide_a) || !make_full_path(&wide_b)) return false;
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace m30
