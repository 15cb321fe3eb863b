# The fuzz corpus replay: the fuzz target linked to a plain main that runs
# every committed input (the seed corpus and the regressions) through it once.
# Builds with any compiler; it finds faults only as far as the build is
# instrumented (M30_SANITIZE or M30_FUZZ).
add_executable(fuzz_replay ${CMAKE_CURRENT_LIST_DIR}/fuzz_macro_30.cc
                           ${CMAKE_CURRENT_LIST_DIR}/replay_main.cc)
target_link_libraries(fuzz_replay PRIVATE m30_frontend)
target_include_directories(fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_test(NAME fuzz_corpus_replay
         COMMAND fuzz_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus
                 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions)

# The same for the language server's target, where the server is built.
if(M30_LSP)
  add_executable(fuzz_lsp_replay ${CMAKE_CURRENT_LIST_DIR}/fuzz_lsp_messages.cc
                                 ${CMAKE_CURRENT_LIST_DIR}/replay_main.cc)
  target_link_libraries(fuzz_lsp_replay PRIVATE m30_lsp)
  add_test(NAME fuzz_lsp_corpus_replay
           COMMAND fuzz_lsp_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/lsp_corpus)
endif()
