#include <windows.h>

#include "channel.h"

namespace m30 {

namespace {

// The standard handles as raw bytes: ReadFile and WriteFile translate
// nothing, unlike the C library's text mode. A pipe whose writer is gone
// reads as the end of the input (ERROR_BROKEN_PIPE).
class StandardChannel final : public Channel {
 public:
  long read(char* buffer, std::size_t size) override {
    DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(in_, buffer, want, &got, nullptr)) {
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
  }

  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD want = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
      DWORD wrote = 0;
      if (!WriteFile(out_, bytes.data(), want, &wrote, nullptr) || wrote == 0) return false;
      bytes.remove_prefix(wrote);
    }
    return true;
  }

 private:
  HANDLE in_ = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out_ = GetStdHandle(STD_OUTPUT_HANDLE);
};

}  // namespace

std::unique_ptr<Channel> make_standard_channel() {
  return std::make_unique<StandardChannel>();
}

}  // namespace m30
