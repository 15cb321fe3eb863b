# The one version of macro_30 is the project's, set in CMakeLists.txt. From
# here it reaches --version (through the header m30_version.h), the .deb, the
# Windows .zip and the .exe's version resource (cmake/packaging.cmake) and the
# playground page (scripts/build-web.sh reads it from the build's cache).
# The texts written by hand that name it, the manual page and the Debian
# changelog, are checked against it here, so that a new version cannot go
# out with an old manual.
set(M30_COPYRIGHT "Copyright (c) 2026 The macro_30 authors")
# The maintainer of the packages, whose address --help gives for bug
# reports.
set(M30_MAINTAINER "macro_30 maintainers <maintainers@macro-30.invalid>"
    CACHE STRING "Maintainer of the packages, as \"Name <address>\"")
string(REGEX REPLACE "^.*<([^>]*)>.*$" "\\1" M30_BUG_ADDRESS "${M30_MAINTAINER}")
set(M30_LICENSE_NAME "MIT")
set(M30_LICENSE_URL "https://opensource.org/licenses/MIT")

set(M30_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/m30_version.h.in ${M30_GENERATED_DIR}/m30_version.h
               @ONLY)

file(STRINGS ${PROJECT_SOURCE_DIR}/doc/macro_30.1 m30_manual_title REGEX "^\\.TH ")
if(NOT m30_manual_title MATCHES "\"macro_30 ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/macro_30.1: its .TH line (${m30_manual_title}) does not name "
                      "\"macro_30 ${PROJECT_VERSION}\", the project's version")
endif()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE m30_license)
string(FIND "${m30_license}" "${M30_COPYRIGHT}\n" m30_copyright_at)
if(m30_copyright_at LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the line \"${M30_COPYRIGHT}\"")
endif()
