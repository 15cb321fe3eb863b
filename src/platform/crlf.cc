#include "crlf.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define M30_CRLF_SHUFFLE 1
#endif

namespace m30 {

// Lines of the output text are short, so a branch-free copy of every byte,
// with a carriage return kept only before a line feed, beats a search per line.
std::size_t to_crlf_bytewise(std::string_view text, char* out) {
  char* start = out;
  for (char c : text) {
    *out = '\r';
    out += (c == '\n');
    *out++ = c;
  }
  return static_cast<std::size_t>(out - start);
}

#ifdef M30_CRLF_SHUFFLE

namespace {

// For each set of line feeds among 8 bytes (bit i: byte i is '\n'), the byte
// shuffle that spreads the 8 bytes out with a gap before each line feed, the
// carriage returns that fill the gaps, and the length of the result. Made
// when the program is built, so that a run costs nothing for it.
struct ShuffleTable {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 256> order{};
  alignas(16) std::array<std::array<std::uint8_t, 16>, 256> returns{};
  std::array<std::uint8_t, 256> length{};

  constexpr ShuffleTable() {
    for (unsigned mask = 0; mask < 256; ++mask) {
      unsigned at = 0;
      for (unsigned i = 0; i < 8; ++i) {
        if ((mask >> i) & 1u) {
          order[mask][at] = 0x80;  // a zero byte, filled by returns
          returns[mask][at] = '\r';
          ++at;
        }
        order[mask][at++] = static_cast<std::uint8_t>(i);
      }
      for (unsigned k = at; k < 16; ++k) order[mask][k] = 0x80;
      length[mask] = static_cast<std::uint8_t>(at);
    }
  }
};

constexpr ShuffleTable kShuffleTable;

// 16 input bytes at a time: without a line feed they are copied in one store;
// else each half is spread out by one shuffle and stored whole, and the output
// moves on by the half's converted length. A store never reaches past twice
// the input consumed, so the room of to_crlf is enough.
__attribute__((target("ssse3"))) std::size_t to_crlf_shuffled(std::string_view text, char* out) {
  const ShuffleTable& table = kShuffleTable;
  const __m128i line_feed = _mm_set1_epi8('\n');
  const char* in = text.data();
  const char* end = in + text.size();
  char* start = out;
  for (; end - in >= 16; in += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
    if (mask == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
      out += 16;
      continue;
    }
    for (int half = 0; half < 2; ++half) {
      unsigned m = half == 0 ? (mask & 0xFFu) : (mask >> 8);
      __m128i group = half == 0 ? bytes : _mm_srli_si128(bytes, 8);
      __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(table.order[m].data()));
      __m128i returns = _mm_load_si128(reinterpret_cast<const __m128i*>(table.returns[m].data()));
      __m128i spread = _mm_or_si128(_mm_shuffle_epi8(group, order), returns);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), spread);
      out += table.length[m];
    }
  }
  out += to_crlf_bytewise(std::string_view(in, static_cast<std::size_t>(end - in)), out);
  return static_cast<std::size_t>(out - start);
}

// Asked of the processor itself (the SSSE3 bit of cpuid leaf 1), and only for
// a text long enough to gain from it: a small run starts no feature
// detection at all.
bool has_shuffle() {
  static const bool has = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
  }();
  return has;
}

constexpr std::size_t kShuffleFrom = 256;

}  // namespace

std::size_t to_crlf(std::string_view text, char* out) {
  if (text.size() >= kShuffleFrom && has_shuffle()) return to_crlf_shuffled(text, out);
  return to_crlf_bytewise(text, out);
}

#else

std::size_t to_crlf(std::string_view text, char* out) {
  return to_crlf_bytewise(text, out);
}

#endif

}  // namespace m30
