# The unit tests of each layer: one test program per layer, built from the
# *_test.cc files beside its sources and linked with that layer alone, so a
# test sees no more of the program than the code it tests. Test-only helpers
# are in tests/support/.
#
# A native build runs GoogleTest as installed and lists every test with
# CTest. A Windows build runs each test program as one test (under Wine in a
# cross build: CMAKE_CROSSCOMPILING_EMULATOR, set by the toolchain file); a
# cross build has no GoogleTest package for the target, so it builds
# GoogleTest from its sources, and one built on Windows uses the installed one.
if(WIN32)
  set(M30_GTEST_SOURCE_DIR /usr/src/googletest
      CACHE PATH "GoogleTest's sources for a cross build (Debian package: googletest)")
  if(CMAKE_CROSSCOMPILING)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${M30_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# m30_unit_tests(NAME LAYER_LIBRARY TEST_SOURCES...)
function(m30_unit_tests name library)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${library} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # GCC 12 can warn, wrongly, of an overlapping copy inside std::string's own
  # code for "text" + std::string, which the tests write often (GCC bug
  # 105329); the MinGW-w64 cross build does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict)
  endif()
  if(WIN32)
    target_link_options(${name} PRIVATE ${M30_PLATFORM_LINK_OPTIONS})
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
