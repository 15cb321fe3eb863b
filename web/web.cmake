# The playground in the browser. Its entry (m30_web) is plain C++ over the
# core and the command-line mode's wording: built natively only for its unit
# tests. The page's module (m30_playground) is built only with emscripten,
# by scripts/build-web.sh, never in the normal build.
add_library(m30_web STATIC EXCLUDE_FROM_ALL
  web/kept_text.cc
  web/playground.cc
  web/source_lines.cc
  web/step_recorder.cc
  web/step_sentences.cc
)
target_include_directories(m30_web PUBLIC web)
target_link_libraries(m30_web PUBLIC m30_frontend)
if(M30_TESTS AND NOT WIN32)
  m30_unit_tests(m30_web_tests m30_web
    web/kept_text_test.cc
    web/playground_test.cc
    web/source_lines_test.cc
    web/step_recorder_test.cc
  )
  # The examples, which some cases step through.
  target_compile_definitions(m30_web_tests PRIVATE M30_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
endif()

if(EMSCRIPTEN)
  add_executable(m30_playground web/playground_bindings.cc)
  target_link_libraries(m30_playground PRIVATE m30_web)
  set_target_properties(m30_playground PROPERTIES OUTPUT_NAME macro_30_module SUFFIX ".js")
  # One file that defines M30Module(), a factory for the module, with the
  # WebAssembly embedded: the page inlines it and works from file://.
  target_link_options(m30_playground PRIVATE
    -fexceptions
    --bind
    -sMODULARIZE=1
    -sEXPORT_NAME=M30Module
    -sSINGLE_FILE=1
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web,worker,node
    -sFILESYSTEM=0
  )
endif()
