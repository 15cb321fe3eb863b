# Fails when a source of the program includes a header by a path that climbs
# out of its folder ("../platform/console.h"): the one way past the layers'
# include paths. cmake -DROOT=<source tree> -P no_climbing_includes.cmake
file(GLOB_RECURSE sources ${ROOT}/src/*.cc ${ROOT}/src/*.h ${ROOT}/web/*.cc ${ROOT}/web/*.h)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder:${found}")
endif()
