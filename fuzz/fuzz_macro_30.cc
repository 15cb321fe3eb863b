// The fuzz target: the input bytes are the source of a pass of the core, run
// on an in-memory source and output under small expansion bounds, once with
// the plain-body fast path, once without it, and once with a listing beside
// the output.
//
// A fatal stop and running out of memory are the program's own outcomes;
// anything else (a crash, a sanitizer report, a leak, a hang, the two runs
// differing) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "fatal.h"
#include "listing.h"
#include "macro_30.h"
#include "memory_output.h"
#include "memory_source.h"
#include "pass_output_pair.h"

namespace {

// Read sizes the source hands out, so that lines, CR, NUL and Ctrl-Z bytes
// fall across the source reader's block boundaries; 0 means one read.
constexpr std::size_t kChunks[16] = {0, 1, 2, 3, 4, 5, 7, 8, 13, 64, 77, 78, 79, 80, 81, 160};

}  // namespace

namespace {

// What one pass made of the source, as far as the fast path may change it.
struct Outcome {
  std::string text;
  std::vector<int> diagnostics;
  int stop = -1;  // the FatalKind, or -1
  bool out_of_memory = false;
};

// Takes the listing's bytes and stops the run on one that a listing must not
// hold: a tab, a carriage return, any other control byte but the line feed.
class PrintableSink : public m30::ListingSink {
 public:
  bool write(std::string_view bytes) override {
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      if (byte != '\n' && (byte < 0x20 || byte == 0x7f)) {
        std::fprintf(stderr, "the listing holds the byte 0x%02x\n", byte);
        std::abort();
      }
    }
    return true;
  }
};

// with_listing: the pass hands everything to a listing too, as with -l.
Outcome run_pass(std::string_view bytes, std::size_t chunk, bool error_at_end, bool fast_path,
                 bool with_listing = false) {
  m30::MemoryOutput output;
  PrintableSink sink;
  m30::Listing listing(sink, "f.asm", m30::WarningOptions{});
  m30::PassOutputPair both(output, listing);
  m30::PassOptions options{.limits = {.max_output_bytes = std::uint64_t{1} << 20,
                                      .max_nodes_taken = std::uint64_t{1} << 16},
                           .plain_bodies_at_once = fast_path};
  m30::MacroState state(with_listing ? static_cast<m30::PassOutput&>(both) : output, options);
  m30::MemorySource source(bytes, chunk == 0 ? bytes.size() + 1 : chunk, error_at_end);
  Outcome outcome;
  try {
    m30::macro_process(state, source);
  } catch (const m30::FatalStop& stop) {
    outcome.stop = static_cast<int>(stop.kind);
    if (with_listing) listing.fatal_stop(stop);
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  }
  if (with_listing && !outcome.out_of_memory) listing.finish();
  outcome.text = std::move(output.text);
  outcome.diagnostics = std::move(output.diagnostics);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The first byte, which stays part of the source, picks the read size and,
  // with its top bit, a read error once the source is used up.
  unsigned first = size > 0 ? data[0] : 0;
  std::size_t chunk = kChunks[first & 0x0F];
  bool error_at_end = (first & 0x80) != 0;

  // The fast path (bodies of plain lines replayed in one go) must give what
  // the replay of one node after the other gives.
  Outcome fast = run_pass(bytes, chunk, error_at_end, true);
  Outcome slow = run_pass(bytes, chunk, error_at_end, false);
  if (fast.out_of_memory || slow.out_of_memory) return 0;
  if (fast.text != slow.text || fast.diagnostics != slow.diagnostics || fast.stop != slow.stop) {
    std::fprintf(stderr, "the fast paths differ from the node-by-node replay\n");
    std::abort();
  }
  // A listing beside the output changes nothing the pass makes.
  Outcome listed = run_pass(bytes, chunk, error_at_end, true, true);
  if (listed.out_of_memory) return 0;
  if (listed.text != fast.text || listed.diagnostics != fast.diagnostics ||
      listed.stop != fast.stop) {
    std::fprintf(stderr, "the pass differs with a listing beside its output\n");
    std::abort();
  }
  return 0;
}
