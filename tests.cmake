# The tests beyond each layer's unit tests (which src/*/CMakeLists.txt adds):
# the end-to-end table that runs the built program, the terminal test, the
# fuzz corpus replay, the examples and the manual page check. A Windows build
# runs only the unit tests; scripts/build-windows.sh runs the end-to-end
# table against its .exe from the Linux build's test program.
if(WIN32)
  return()
endif()

# The end-to-end table and the terminal test run the built program.
include(tests/tests.cmake)
# The layers' arrows, tried with headers each layer must not see.
include(cmake/layer_probes.cmake)
# The fuzz corpus replayed through the core, every committed input once.
include(fuzz/replay.cmake OPTIONAL)
# The shipped examples must give the aa.yy shipped beside them.
include(examples/tests.cmake OPTIONAL)
# The manual page must render without warnings, and the examples of the docs
# must hold.
include(doc/tests.cmake OPTIONAL)
