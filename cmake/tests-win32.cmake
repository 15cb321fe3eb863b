# The tests of a Windows build: the unit tests, run as one test (under Wine
# in a cross build: CMAKE_CROSSCOMPILING_EMULATOR, set by the toolchain file).
# The end-to-end tests run the .exe from the Linux build's test program
# instead: scripts/build-windows.sh --test.
#
# A cross build has no GoogleTest package for the target, so it builds
# GoogleTest from its sources; a build on Windows uses the installed one.
set(M30_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest's sources for a cross build (Debian package: googletest)")
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${M30_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

file(GLOB M30_UNIT_TESTS CONFIGURE_DEPENDS src/*_test.cc)
list(FILTER M30_UNIT_TESTS EXCLUDE REGEX "${M30_FOREIGN_TEST_PATTERN}")
add_executable(m30_unit_tests ${M30_UNIT_TESTS})
target_link_libraries(m30_unit_tests PRIVATE m30_frontend GTest::gtest_main)
target_link_options(m30_unit_tests PRIVATE ${M30_PLATFORM_LINK_OPTIONS})
add_test(NAME m30_unit_tests COMMAND m30_unit_tests --gtest_brief=1)
