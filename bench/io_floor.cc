// The I/O floor of a run: what the system takes to read a source and to write
// an output of a given size from user space, with no work in between. It
// reads SOURCE in 256 KiB blocks, as the program does, and writes BYTES bytes
// to a new file beside TARGET in writes of 256 KiB from one buffer, then
// renames it over TARGET, as the program puts aa.yy in place. Only the time
// spent in the system remains (`cat` copies inside the kernel and touches no
// byte, so it is no floor for a program that makes its bytes).
//
//   io_floor SOURCE BYTES TARGET
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 18;

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  if (argc != 4 || argv[2][0] < '0' || argv[2][0] > '9' ||
      (std::strtoull(argv[2], &end, 10), *end != '\0')) {
    std::fputs("usage: io_floor SOURCE BYTES TARGET\n", stderr);
    return 2;
  }
  unsigned long long left = std::strtoull(argv[2], nullptr, 10);
  std::vector<char> block(kBlockSize);
  // Lines of an output text, so the buffer's pages are touched before timing
  // matters and the bytes look like the program's.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = i % 16 == 15 ? '\n' : 'x';

  int source = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (source < 0) return fail(argv[1]);
  std::string temporary = std::string(argv[3]) + ".floor";
  int target = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (target < 0) return fail(temporary.c_str());
  // The program reads the source as it writes: one block read, then what
  // the output has made by then.
  std::vector<char> input(kBlockSize);
  bool reading = true;
  while (reading || left > 0) {
    if (reading) {
      ssize_t n = ::read(source, input.data(), input.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(argv[1]);
      reading = n > 0;
    }
    std::size_t chunk = left < kBlockSize ? static_cast<std::size_t>(left) : kBlockSize;
    if (!write_all(target, block.data(), chunk)) return fail(temporary.c_str());
    left -= chunk;
  }
  close(source);
  if (close(target) != 0) return fail(temporary.c_str());
  if (std::rename(temporary.c_str(), argv[3]) != 0) return fail(argv[3]);
  return 0;
}
