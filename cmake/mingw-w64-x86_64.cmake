# Cross-builds macro_30.exe, a 64-bit Windows console program, with the
# MinGW-w64 compiler (Debian: g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Programs built for the target run under Wine where the build runs them
# (the unit tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(M30_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model where there is a choice (Debian has both): its C++
# library has std::mutex and std::thread, which GoogleTest needs; the static
# link puts its winpthread into the program.
find_program(CMAKE_CXX_COMPILER NAMES ${M30_MINGW_PREFIX}-g++-posix ${M30_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${M30_MINGW_PREFIX}-gcc-posix ${M30_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${M30_MINGW_PREFIX}-windres)

# Headers and libraries come from the target's tree only, programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${M30_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(M30_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(M30_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${M30_WINE})
endif()
