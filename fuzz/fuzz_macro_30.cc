// The fuzz target: the input bytes are the source of one pass of the core,
// run on an in-memory console and source under small expansion bounds.
//
// A fatal stop and running out of memory are the program's own outcomes;
// anything else (a crash, a sanitizer report, a leak, a hang) is a fault.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "fatal.h"
#include "macro_30.h"
#include "memory_io.h"

namespace {

// Read sizes the source hands out, so that lines, CR, NUL and Ctrl-Z bytes
// fall across the source reader's block boundaries; 0 means one read.
constexpr std::size_t kChunks[16] = {0, 1, 2, 3, 4, 5, 7, 8, 13, 64, 77, 78, 79, 80, 81, 160};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The first byte, which stays part of the source, picks the read size and,
  // with its top bit, a read error once the source is used up.
  unsigned first = size > 0 ? data[0] : 0;
  std::size_t chunk = kChunks[first & 0x0F];
  bool error_at_end = (first & 0x80) != 0;

  m30::MemoryConsole console;
  console.record = false;  // diagnostics are not looked at
  m30::MacroState state(console, m30::Limits{.max_output_bytes = std::uint64_t{1} << 20,
                                             .max_nodes_taken = std::uint64_t{1} << 16});
  m30::MemorySource source(bytes, chunk == 0 ? bytes.size() + 1 : chunk, error_at_end);
  try {
    m30::macro_process(state, source);
  } catch (const m30::FatalStop&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
