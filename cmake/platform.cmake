# The platform's own sources for the target system: the console and the file
# system (M30_PLATFORM_SOURCES, for m30_platform) and the heap of large blocks
# (M30_MEMORY_SOURCES, for m30_memory), one -win32 or -posix file per seam
# (and a -wasm heap in the emscripten build of the playground).
if(WIN32)
  set(M30_PLATFORM_SOURCES
    src/console-win32.cc
    src/console_text-win32.cc
    src/crlf_writer-win32.cc
    src/error_text-win32.cc
    src/file_system-win32.cc
    src/platform-win32.cc
    src/standard_streams-win32.cc
    src/wide_text-win32.cc
    src/worker_thread-win32.cc
  )
  set(M30_MEMORY_SOURCES src/block_heap-win32.cc)
  # The tests of one platform's files build only for that platform.
  set(M30_FOREIGN_TEST_PATTERN "-posix_test\\.cc$")
  # A console program that needs no DLL beside it: the C and C++ runtimes
  # and the threading support are linked in.
  if(MINGW)
    set(M30_PLATFORM_LINK_OPTIONS -static)
  endif()
  # The .exe at the top of the installed tree (and of the .zip), not in bin/.
  set(CMAKE_INSTALL_BINDIR . CACHE PATH "Where the program is installed")
else()
  set(M30_PLATFORM_SOURCES
    src/console-posix.cc
    src/crlf_writer-posix.cc
    src/file_system-posix.cc
    src/platform-posix.cc
    src/standard_streams-posix.cc
    src/worker_thread-posix.cc
  )
  if(EMSCRIPTEN)
    # WebAssembly memory has no large pages to align blocks to (the playground).
    set(M30_MEMORY_SOURCES src/block_heap-wasm.cc)
  else()
    set(M30_MEMORY_SOURCES src/block_heap-posix.cc)
  endif()
  set(M30_FOREIGN_TEST_PATTERN "-win32_test\\.cc$")
  set(M30_PLATFORM_LINK_OPTIONS)
endif()
