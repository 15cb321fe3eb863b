// Forced into every file of the emscripten build: what the C++20 library of
// Debian's emscripten lacks and the sources use. Nothing here when the
// library has it.
#pragma once

#include <memory>

#ifndef __cpp_lib_smart_ptr_for_overwrite
namespace std {
// As the standard's: the array's elements are default-initialized (left
// unset), which is all the sources rely on.
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
