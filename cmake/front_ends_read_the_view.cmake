# Fails when a front end (or the page) reads the tables' storage: the arrays,
# their head entries or their counters. Front ends read the tables through
# the counts, entries by number and lookups of core/tables.h (macro_count,
# macro_at, node_count, node_at, label_count, label_at, macros, find_macro,
# find_label). cmake -DROOT=<source tree> -P front_ends_read_the_view.cmake
file(GLOB_RECURSE sources ${ROOT}/src/frontend/*.cc ${ROOT}/src/frontend/*.h ${ROOT}/src/lsp/*.cc
     ${ROOT}/src/lsp/*.h ${ROOT}/web/*.cc
     ${ROOT}/web/*.h ${ROOT}/fuzz/*.cc)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines
       REGEX "(\\.|->)(mnt_entry|mnt_index|no_of_labels|label_entry)([^A-Za-z0-9_]|$)|(^|[^A-Za-z0-9_])(t|tables|tables\\(\\))(\\.|->)nodes([^A-Za-z0-9_]|$)")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "front-end code that reads the tables' storage:${found}")
endif()
