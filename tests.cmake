# The test suite: unit tests beside the sources, the end-to-end table that
# runs the built program, the terminal test, the fuzz corpus replay and the
# manual page check.

# A Windows build has its own: cmake/tests-win32.cmake.
if(WIN32)
  include(cmake/tests-win32.cmake)
  return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB M30_UNIT_TESTS CONFIGURE_DEPENDS src/*_test.cc web/*_test.cc)
list(FILTER M30_UNIT_TESTS EXCLUDE REGEX "${M30_FOREIGN_TEST_PATTERN}")
add_executable(m30_unit_tests ${M30_UNIT_TESTS})
target_link_libraries(m30_unit_tests PRIVATE m30_frontend m30_web GTest::gtest_main)
gtest_discover_tests(m30_unit_tests DISCOVERY_MODE PRE_TEST)

# The language server's conversations and framing.
include(src/frontend/lsp/tests.cmake)

# The end-to-end table and the terminal test run the built program.
include(tests/tests.cmake)
# The fuzz corpus replayed through the core, every committed input once.
include(fuzz/replay.cmake OPTIONAL)
# The shipped examples must give the aa.yy shipped beside them.
include(examples/tests.cmake OPTIONAL)
# The manual page must render without warnings, and the examples of the docs
# must hold.
include(doc/tests.cmake OPTIONAL)
