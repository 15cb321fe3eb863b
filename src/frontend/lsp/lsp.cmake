# The language server (macro_30 --lsp): m30_lsp, over the command-line
# mode's front end. It speaks JSON through nlohmann-json, a header-only
# library that the native build finds as a CMake package. The Windows cross
# build and the playground's emscripten build have no such package in their
# sysroot, and a console program on Windows or a page gains nothing from an
# editor's server yet: there m30_lsp is only the answer that the program has
# no server (no_server.cc).
if(WIN32 OR EMSCRIPTEN)
  set(M30_LSP_BUILT OFF)
  add_library(m30_lsp STATIC ${CMAKE_CURRENT_LIST_DIR}/no_server.cc)
else()
  set(M30_LSP_BUILT ON)
  find_package(nlohmann_json 3.10 REQUIRED)
  add_library(m30_lsp STATIC
    ${CMAKE_CURRENT_LIST_DIR}/analysis.cc
    ${CMAKE_CURRENT_LIST_DIR}/channel-posix.cc
    ${CMAKE_CURRENT_LIST_DIR}/completion.cc
    ${CMAKE_CURRENT_LIST_DIR}/cursor.cc
    ${CMAKE_CURRENT_LIST_DIR}/document_text.cc
    ${CMAKE_CURRENT_LIST_DIR}/hover.cc
    ${CMAKE_CURRENT_LIST_DIR}/lsp_diagnostic.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_reader.cc
    ${CMAKE_CURRENT_LIST_DIR}/mnemonics.cc
    ${CMAKE_CURRENT_LIST_DIR}/navigation.cc
    ${CMAKE_CURRENT_LIST_DIR}/outline.cc
    ${CMAKE_CURRENT_LIST_DIR}/semantic_tokens.cc
    ${CMAKE_CURRENT_LIST_DIR}/server.cc
    ${CMAKE_CURRENT_LIST_DIR}/server_loop.cc
    ${CMAKE_CURRENT_LIST_DIR}/source_map.cc
    ${CMAKE_CURRENT_LIST_DIR}/source_tokens.cc
  )
  target_link_libraries(m30_lsp PUBLIC nlohmann_json::nlohmann_json)
endif()
target_include_directories(m30_lsp PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(m30_lsp PUBLIC m30_frontend)
