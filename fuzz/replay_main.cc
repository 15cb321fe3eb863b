// Runs saved fuzz inputs through the fuzz target once each, without libFuzzer:
//
//   fuzz_replay PATH...
//
// A PATH that is a directory stands for every regular file in it, in name
// order. A fault shows as a crash or a sanitizer report; an unreadable or
// missing PATH makes the exit status 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files a command-line path stands for, or false when it names none.
bool collect(const fs::path& path, std::vector<fs::path>* files) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
      if (entry.is_regular_file(ec)) found.push_back(entry.path());
    }
    if (ec) return false;
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
    return true;
  }
  if (!fs::is_regular_file(path, ec)) return false;
  files->push_back(path);
  return true;
}

bool read_file(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], &files)) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", argv[i]);
      status = 1;
    }
  }
  for (const fs::path& file : files) {
    std::string bytes;
    if (!read_file(file, &bytes)) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", file.c_str());
      status = 1;
      continue;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("fuzz_replay: %zu inputs run\n", files.size());
  return status;
}
