# Tests that run the built program: the end-to-end table, file faults,
# runaway bounds and the terminal.
add_executable(m30_program_tests
  tests/command_line_test.cc
  tests/e2e_test.cc
  tests/file_faults_test.cc
  tests/grammars_test.cc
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
# The grammars' test reads the core's table of mnemonics.
target_include_directories(m30_program_tests PRIVATE src/core)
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

# vim with editors/vim on its runtimepath: which *.asm files are ours, with
# the colours and folds. Skipped where vim is not installed.
add_test(NAME vim_filetype
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/editors/vim_filetype_test.sh)
set_tests_properties(vim_filetype PROPERTIES SKIP_RETURN_CODE 77)

# vim with ALE and editors/vim: the shipped ALE linter starts the language
# server and fills the location list. Skipped without vim or ALE.
add_test(NAME vim_ale
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/editors/vim_ale_test.sh $<TARGET_FILE:macro_30>)
set_tests_properties(vim_ale PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# Emacs in batch loading editors/emacs/macro30.el, without eglot and with
# it: the modes of *.asm files, M-x compile's columns, the server's
# diagnostics. Skipped where emacs is not installed.
add_test(NAME emacs_mode
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/editors/emacs_test.sh $<TARGET_FILE:macro_30>)
set_tests_properties(emacs_mode PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# What the VS Code extension decides by itself (its regular expressions as
# JavaScript compiles them, which files are ours, the program it starts),
# and what it sends the server (its settings, its views' requests), sent to
# the built server, with node; the grammar's test, which needs the
# extension's packages, runs in editors/vscode/package.sh.
find_program(M30_NODE node)
if(M30_NODE)
  add_test(NAME vscode_extension
           COMMAND ${M30_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/editors/vscode/test/detect.test.js
                   ${CMAKE_CURRENT_SOURCE_DIR}/editors/vscode/test/requests.test.js)
  if(M30_LSP)
    set_tests_properties(vscode_extension PROPERTIES ENVIRONMENT "M30_PROGRAM=$<TARGET_FILE:macro_30>")
  endif()
endif()

# -fdiagnostics-format=sarif validated against the SARIF 2.1.0 schema, and
# =json parsed, over every kind of message. Skipped without node and npm.
add_test(NAME sarif_schema
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/sarif/sarif_test.sh $<TARGET_FILE:macro_30>
                 ${CMAKE_BINARY_DIR})
set_tests_properties(sarif_schema PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The language server with a real client, Neovim in headless mode, where the
# server is built.
if(M30_LSP)
  add_test(NAME lsp_neovim
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/lsp/neovim_test.sh $<TARGET_FILE:macro_30>)
  set_tests_properties(lsp_neovim PROPERTIES TIMEOUT 120)
  # The shipped plugin, loaded as a user's init.lua loads it.
  add_test(NAME neovim_plugin
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/lsp/neovim_plugin_test.sh $<TARGET_FILE:macro_30>)
  set_tests_properties(neovim_plugin PROPERTIES TIMEOUT 120)
endif()
