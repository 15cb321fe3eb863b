# The layers' arrows, tried: for each header a layer must not see, a file of
# that layer's that includes it must not compile. Each probe is a library
# left out of the build; its test builds it and passes only when the
# compiler could not find the header. A last test looks for includes that
# climb out of their folder ("../"), which the include paths cannot stop.
set(M30_LAYER_PROBES
  "m30_core console.h"         # the core sees no platform
  "m30_core output_text.h"     # nor any front end
  "m30_platform tables.h"      # the platform sees no core
  "m30_support byte_source.h"  # support sees itself: this one must compile
  "m30_support tables.h"       # but nothing of the program's own
)
set(_probe_dir ${CMAKE_BINARY_DIR}/layer_probes)
foreach(probe IN LISTS M30_LAYER_PROBES)
  separate_arguments(probe)
  list(GET probe 0 layer)
  list(GET probe 1 header)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" name)
  file(WRITE ${_probe_dir}/${name}.cc "#include \"${header}\"\n")
  add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${_probe_dir}/${name}.cc)
  target_link_libraries(probe_${name} PRIVATE ${layer})
  add_test(NAME layers/${layer}/${header}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${name})
  # The probes build in one tree, one at a time.
  set_tests_properties(layers/${layer}/${header} PROPERTIES RESOURCE_LOCK layer_probes)
  if(header STREQUAL "byte_source.h")
    continue()
  endif()
  set_tests_properties(layers/${layer}/${header} PROPERTIES
                       PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
endforeach()

add_test(NAME layers/no_include_climbs_out
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_SOURCE_DIR}/cmake/no_climbing_includes.cmake)

add_test(NAME layers/front_ends_read_the_tables_view
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_SOURCE_DIR}/cmake/front_ends_read_the_view.cmake)
