// An in-memory console and file system, so the front ends run without a
// terminal or files in the tests.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "console.h"
#include "file_system.h"
#include "memory_source.h"

namespace m30 {

// Records what is printed; typed input comes from a fixed text.
class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(std::string typed = {}) : typed_(std::move(typed)) {}

  void clear_screen() override { printed += "<clear>"; }
  void print(std::string_view text) override {
    if (record) printed.append(text);
  }
  bool read_line(std::string* line, std::size_t limit) override {
    line->clear();
    if (at_ >= typed_.size()) return false;
    std::size_t end = typed_.find('\n', at_);
    end = end == std::string::npos ? typed_.size() : end + 1;
    end = std::min(end, at_ + limit);
    line->assign(typed_, at_, end - at_);
    at_ = end;
    return true;
  }
  void wait_key() override { printed += "<key>"; }

  std::string printed;
  bool record = true;  // false: printed text is dropped (the fuzz target)

 private:
  std::string typed_;
  std::size_t at_ = 0;
};

// Files in memory. A replacement is kept as the bytes it was given and
// lands under its name on commit; undone, it puts back what was there.
// Faults: every write failing, or the commit of a name failing (as a
// rename refused), or its undo.
class MemoryFileSystem : public FileSystem {
 public:
  class Replacement : public ReplacementFile {
   public:
    Replacement(MemoryFileSystem& files, std::string name) : files_(files), name_(name) {}
    bool write(std::string_view bytes) override {
      if (files_.write_fails) return false;
      text_ += bytes;
      return true;
    }
    bool finish() override { return !files_.write_fails; }
    bool commit() override {
      if (files_.write_fails || files_.commit_fails.contains(name_)) {
        error_ = "Operation not permitted";
        return false;
      }
      auto it = files_.files.find(name_);
      if (it != files_.files.end()) before_ = it->second;
      files_.files[name_] = text_;
      committed_ = true;
      return true;
    }
    bool writes_in_place() const override { return files_.in_place.contains(name_); }
    bool undo() override {
      if (!committed_) return true;
      if (writes_in_place() || files_.undo_fails) {
        error_ = "it cannot be put back";
        return false;
      }
      if (before_.has_value()) {
        files_.files[name_] = *before_;
      } else {
        files_.files.erase(name_);
      }
      committed_ = false;
      return true;
    }
    std::string error_text() const override { return error_; }

   private:
    MemoryFileSystem& files_;
    std::string name_;
    std::string text_;
    std::optional<std::string> before_;
    bool committed_ = false;
    std::string error_ = "No space left on device";
  };

  std::unique_ptr<ByteSource> open_source(const std::string& name, bool) override {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemorySource>(it->second, read_size, read_fails);
  }
  PathKind kind_of(const std::string& name) override {
    return files.contains(name) ? PathKind::other : PathKind::missing;
  }
  std::unique_ptr<ByteSource> open_standard_input() override { return nullptr; }
  // Held bytes, as a file of the system would hold them (with CRLF).
  class Held : public HeldFile {
   public:
    explicit Held(MemoryFileSystem& files) : files_(files) {}
    bool write(std::string_view bytes) override {
      if (files_.write_fails) return false;
      text_ += bytes;
      return true;
    }
    bool finish() override { return !files_.write_fails; }
    std::string error_text() const override { return "No space left on device"; }
    long read(char* buffer, std::size_t size) override {
      std::size_t n = std::min(size, text_.size() - read_at_);
      text_.copy(buffer, n, read_at_);
      read_at_ += n;
      return static_cast<long>(n);
    }

   private:
    MemoryFileSystem& files_;
    std::string text_;
    std::size_t read_at_ = 0;
  };

  std::unique_ptr<ReplacementFile> create_replacement(const std::string& name) override {
    return std::make_unique<Replacement>(*this, name);
  }
  std::unique_ptr<HeldFile> create_held() override {
    if (held_fails) return nullptr;
    return std::make_unique<Held>(*this);
  }
  bool is_standard_output(const std::string& name) override { return name == "/dev/stdout"; }
  bool same_output_file(const std::string& a, const std::string& b) override { return a == b; }
  bool is_source(const std::string&, const ByteSource&) override { return false; }
  bool create_empty(const std::string& name, const ByteSource&) override {
    files[name] = "";
    return true;
  }
  std::string error_text() const override { return "No such file or directory"; }

  std::map<std::string, std::string> files;
  bool read_fails = false;
  std::size_t read_size = 1 << 16;  // the most bytes a read of a source gives
  bool write_fails = false;
  bool held_fails = false;             // no room to hold bytes in
  std::set<std::string> commit_fails;  // names whose replacement cannot be put in place
  std::set<std::string> in_place;      // names written in place (no way back)
  bool undo_fails = false;
};

}  // namespace m30
