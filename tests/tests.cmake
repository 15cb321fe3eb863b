# Tests that run the built program: the end-to-end table, file faults,
# runaway bounds and the terminal.
add_executable(m30_program_tests
  tests/command_line_test.cc
  tests/e2e_test.cc
  tests/file_faults_test.cc
  tests/listing_test.cc
  tests/program_runner.cc
  tests/program_runner_test.cc
  tests/runaway_test.cc
  tests/terminal_test.cc
)
target_compile_definitions(m30_program_tests PRIVATE
  M30_PROGRAM="$<TARGET_FILE:macro_30>"
  M30_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  M30_VALGRIND_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/tests/valgrind.supp")
# Some of these tests start threads of their own (a pipe's other end).
find_package(Threads REQUIRED)
target_link_libraries(m30_program_tests PRIVATE GTest::gtest_main util Threads::Threads)
add_dependencies(m30_program_tests macro_30)
if(M30_LSP)
  target_sources(m30_program_tests PRIVATE tests/lsp_process_test.cc)
endif()
gtest_discover_tests(m30_program_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 600)

# cmake --install puts the program and its manual page under the prefix.
add_test(NAME install_layout
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/check-install.sh ${CMAKE_BINARY_DIR})

# The differential checker with one binary on both sides: the generator must
# build, the inputs must run and no input may give two results.
add_test(NAME differential_self_check
         COMMAND ${CMAKE_COMMAND} -E env M30_BUILD_DIR=${CMAKE_BINARY_DIR}
                 COMPARE_E2E_FILTER=-Terminal*:Runaway* COMPARE_TIMEOUT=120
                 bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/differential/compare.sh
                 $<TARGET_FILE:macro_30> $<TARGET_FILE:macro_30> 200 1)
set_tests_properties(differential_self_check PROPERTIES TIMEOUT 900)

# vim's :make with its own 'errorformat' over the messages: the quickfix list
# holds the file, line and column of each one. Skipped where vim is not
# installed.
add_test(NAME vim_quickfix
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/vim_quickfix_test.sh $<TARGET_FILE:macro_30>)
set_tests_properties(vim_quickfix PROPERTIES SKIP_RETURN_CODE 77)

# The language server with a real client, Neovim in headless mode, where the
# server is built.
if(M30_LSP)
  add_test(NAME lsp_neovim
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/lsp/neovim_test.sh $<TARGET_FILE:macro_30>)
  set_tests_properties(lsp_neovim PROPERTIES TIMEOUT 120)
endif()
