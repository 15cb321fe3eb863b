# The tests of a Windows build: the unit tests, with GoogleTest built from its
# sources (there is no GoogleTest package for the target), run as one test
# under Wine (CMAKE_CROSSCOMPILING_EMULATOR, set by the toolchain file). The
# end-to-end tests run the .exe from the Linux build's test program instead:
# scripts/build-windows.sh --test.
set(M30_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest's sources for a cross build (Debian package: googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${M30_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)

file(GLOB M30_UNIT_TESTS CONFIGURE_DEPENDS src/*_test.cc)
list(FILTER M30_UNIT_TESTS EXCLUDE REGEX "${M30_FOREIGN_TEST_PATTERN}")
add_executable(m30_unit_tests ${M30_UNIT_TESTS})
target_link_libraries(m30_unit_tests PRIVATE m30_frontend gtest_main)
target_link_options(m30_unit_tests PRIVATE ${M30_PLATFORM_LINK_OPTIONS})
add_test(NAME m30_unit_tests COMMAND m30_unit_tests --gtest_brief=1)
