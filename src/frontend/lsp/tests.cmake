# The language server's tests: the conversation table and the framing, over
# m30_lsp alone (no program run), where the server is built.
if(M30_LSP_BUILT)
  file(GLOB M30_LSP_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cc)
  add_executable(m30_lsp_tests ${M30_LSP_TESTS})
  target_link_libraries(m30_lsp_tests PRIVATE m30_lsp GTest::gtest_main)
  gtest_discover_tests(m30_lsp_tests DISCOVERY_MODE PRE_TEST)
endif()
