// An in-memory console and file system, so the front ends run without a
// terminal or files in the tests.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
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

// Files in memory. A replacement is kept as the bytes it was given (a CRLF
// replacement's line feeds are not converted) and lands under its name on
// commit.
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
    bool commit() override {
      if (files_.write_fails) return false;
      files_.files[name_] = text_;
      return true;
    }
    std::string error_text() const override { return "No space left on device"; }

   private:
    MemoryFileSystem& files_;
    std::string name_;
    std::string text_;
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
    Held(MemoryFileSystem& files, bool crlf) : files_(files), crlf_(crlf) {}
    bool write(std::string_view bytes) override {
      if (files_.write_fails) return false;
      for (char c : bytes) {
        if (c == '\n' && crlf_) text_ += '\r';
        text_ += c;
      }
      return true;
    }
    bool commit() override { return !files_.write_fails; }
    std::string error_text() const override { return "No space left on device"; }
    long read(char* buffer, std::size_t size) override {
      std::size_t n = std::min(size, text_.size() - read_at_);
      text_.copy(buffer, n, read_at_);
      read_at_ += n;
      return static_cast<long>(n);
    }

   private:
    MemoryFileSystem& files_;
    bool crlf_;
    std::string text_;
    std::size_t read_at_ = 0;
  };

  std::unique_ptr<ReplacementFile> create_replacement(const std::string& name, bool) override {
    return std::make_unique<Replacement>(*this, name);
  }
  std::unique_ptr<HeldFile> create_held(bool crlf) override {
    if (held_fails) return nullptr;
    return std::make_unique<Held>(*this, crlf);
  }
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
  bool held_fails = false;  // no room to hold bytes in
};

}  // namespace m30
