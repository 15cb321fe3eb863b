// The name of a temporary file beside the file it is to replace:
// "<dir><separator>.<base>.XXXXXX", the six letters new on every call and the
// base cut short where a long one would pass the system's limit on a name.
// Shared by the platforms, which differ only in their kind of character and
// in where a name's folder ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace m30 {

// base: where the file's own name starts in name (after its folder). state
// is advanced on every call, so the names differ even from one seed.
template <class Char>
void make_temporary_name(const std::basic_string<Char>& name, std::size_t base,
                         std::uint64_t* state, std::basic_string<Char>* result) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::size_t kLetterCount = sizeof kLetters - 1;
  static constexpr std::size_t kBaseKept = 200;
  result->assign(name, 0, base);
  *result += Char('.');
  result->append(name, base, kBaseKept);
  *result += Char('.');
  // splitmix64: a fresh, well-mixed value on every call.
  std::uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  for (int i = 0; i < 6; ++i) {
    *result += Char(kLetters[z % kLetterCount]);
    z /= kLetterCount;
  }
}

}  // namespace m30
