# Packages made with cpack from a build: a .deb on Linux (the program and its
# manual page) and a .zip on Windows (the .exe, README.md and the examples).
# scripts/package.sh builds both and, with --test, installs the .deb.
set(M30_PACKAGE_MAINTAINER "macro_30 developers <macro_30@localhost>"
    CACHE STRING "Maintainer of the packages, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME macro_30)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "macro_30 developers")
set(CPACK_PACKAGE_CONTACT "${M30_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "single pass macro processor for the assembly language of a small accumulator machine")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "macro_30-${PROJECT_VERSION}-win64")
  install(FILES README.md DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples
          FILES_MATCHING PATTERN "*.asm" PATTERN "*.aa.yy" PATTERN "*.console"
                         PATTERN "*.status" PATTERN "README.md")
else()
  set(CPACK_GENERATOR DEB)
  # Debian package names take no "_"; the program keeps its name.
  set(CPACK_DEBIAN_PACKAGE_NAME macro-30)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C++ runtime is linked in, so this comes to the C library.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The summary above is the first line; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "macro_30 is the macro stage in front of the assembler of a small accumulator
machine. It reads a source once, records the macro definitions, replaces every
call by the macro's body with the actual arguments, gives labels placed by
expansions a one-letter suffix when their name is taken, and reports numbered
errors with their line. Without errors it writes the expanded source to aa.yy
with CRLF line ends.")
endif()

include(CPack)
