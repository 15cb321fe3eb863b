# The libFuzzer build (-DM30_FUZZ=ON, clang only). Included before the core
# library is defined, so the core and everything else is built with coverage
# instrumentation and AddressSanitizer + UndefinedBehaviorSanitizer; an
# undefined-behaviour report stops the run like any other fault.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "M30_FUZZ needs clang++ (configure with CXX=clang++)")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

add_executable(fuzz_macro_30 ${CMAKE_CURRENT_LIST_DIR}/fuzz_macro_30.cc)
target_link_libraries(fuzz_macro_30 PRIVATE m30_frontend)
target_include_directories(fuzz_macro_30 PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_options(fuzz_macro_30 PRIVATE -fsanitize=fuzzer)

# The language server's message reader and server, fed a client's bytes.
if(M30_LSP)
  add_executable(fuzz_lsp_messages ${CMAKE_CURRENT_LIST_DIR}/fuzz_lsp_messages.cc)
  target_link_libraries(fuzz_lsp_messages PRIVATE m30_lsp)
  target_link_options(fuzz_lsp_messages PRIVATE -fsanitize=fuzzer)
endif()
