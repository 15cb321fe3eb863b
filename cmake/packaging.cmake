# Packages made with cpack from a build: a .deb on Linux and a .zip on
# Windows, both of the project's version. scripts/package.sh builds both
# (the .deb with Debian's hardening flags and M30_DEB=ON, the .zip with the
# playground page) and, with --test, checks them.
# M30_MAINTAINER: cmake/version.cmake.

set(CPACK_PACKAGE_NAME macro_30)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The macro_30 authors")
set(CPACK_PACKAGE_CONTACT "${M30_MAINTAINER}")
# Under 80 characters, as Debian wants a synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "single pass macro processor for a small accumulator machine's assembly")
set(CPACK_STRIP_FILES ON)

# The Debian changelog's latest entry is the release being made.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog m30_changelog_top LIMIT_COUNT 1)
if(NOT m30_changelog_top MATCHES "^macro-30 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: its latest entry (${m30_changelog_top}) is "
                      "not for version ${PROJECT_VERSION}; add one")
endif()

set(M30_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packaging)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "macro_30-${PROJECT_VERSION}-win64")

  # The version resource and the application manifest, compiled into the
  # .exe by windres.
  enable_language(RC)
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(m30_${part} "${PROJECT_VERSION_${part}}")
    if(m30_${part} STREQUAL "")
      set(m30_${part} 0)
    endif()
  endforeach()
  set(M30_VERSION_COMMAS "${m30_MAJOR},${m30_MINOR},${m30_PATCH},${m30_TWEAK}")
  set(M30_VERSION_DOTS "${m30_MAJOR}.${m30_MINOR}.${m30_PATCH}.${m30_TWEAK}")
  set(M30_MANIFEST_RC_PATH ${M30_GENERATED_DIR}/macro_30.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/macro_30.exe.manifest.in
                 ${M30_MANIFEST_RC_PATH} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/macro_30.rc.in
                 ${M30_GENERATED_DIR}/macro_30.rc @ONLY)
  target_sources(macro_30 PRIVATE ${M30_GENERATED_DIR}/macro_30.rc)
  set_source_files_properties(${M30_GENERATED_DIR}/macro_30.rc PROPERTIES
                              OBJECT_DEPENDS ${M30_MANIFEST_RC_PATH})

  # The texts of the .zip, with CRLF line ends: its README, the licence and
  # the examples (their aa.yy files have CRLF already).
  set(m30_texts
      "packaging/windows/README.txt=README.txt"
      "LICENSE=LICENSE.txt")
  file(GLOB m30_examples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/examples/*.asm ${PROJECT_SOURCE_DIR}/examples/*.aa.yy
       ${PROJECT_SOURCE_DIR}/examples/*.console ${PROJECT_SOURCE_DIR}/examples/*.status)
  foreach(example IN LISTS m30_examples)
    list(APPEND m30_texts "${example}=${example}")
  endforeach()
  set(m30_zip_files)
  foreach(pair IN LISTS m30_texts)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    # The README names the version; the others are copied as they are.
    set(configure OFF)
    if(to STREQUAL "README.txt")
      set(configure ON)
    endif()
    add_custom_command(
      OUTPUT ${M30_PACKAGE_DIR}/${to}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${from} -DOUT=${M30_PACKAGE_DIR}/${to}
              -DCONFIGURE=${configure} -DPROJECT_VERSION=${PROJECT_VERSION}
              -P ${PROJECT_SOURCE_DIR}/cmake/text-crlf.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${from} ${PROJECT_SOURCE_DIR}/cmake/text-crlf.cmake
      VERBATIM)
    list(APPEND m30_zip_files ${M30_PACKAGE_DIR}/${to})
    get_filename_component(folder ${to} DIRECTORY)
    install(FILES ${M30_PACKAGE_DIR}/${to} DESTINATION ./${folder})
  endforeach()

  # The manual page as HTML, for a system without man.
  find_program(M30_MANDOC mandoc)
  if(M30_MANDOC)
    add_custom_command(
      OUTPUT ${M30_PACKAGE_DIR}/manual.html
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${M30_MANDOC} -DIN=${PROJECT_SOURCE_DIR}/doc/macro_30.1
              -DOUT=${M30_PACKAGE_DIR}/manual.html
              -P ${PROJECT_SOURCE_DIR}/cmake/manual-html.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/doc/macro_30.1 ${PROJECT_SOURCE_DIR}/cmake/manual-html.cmake
      VERBATIM)
    list(APPEND m30_zip_files ${M30_PACKAGE_DIR}/manual.html)
    install(FILES ${M30_PACKAGE_DIR}/manual.html DESTINATION .)
  else()
    message(WARNING "mandoc not found: the .zip goes without manual.html (apt-get install mandoc)")
  endif()
  add_custom_target(m30_zip_files ALL DEPENDS ${m30_zip_files})

  # The playground page, built by scripts/build-web.sh (emscripten).
  set(M30_PLAYGROUND_PAGE "" CACHE FILEPATH
      "The playground page (build-web/macro_30.html) to put in the .zip as playground.html")
  if(M30_PLAYGROUND_PAGE)
    install(FILES ${M30_PLAYGROUND_PAGE} DESTINATION . RENAME playground.html)
  endif()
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

  if(M30_DEB)
    # What Debian's policy asks of a package beside the program: the manual
    # page and the changelog compressed with gzip -9n (no name and no time in
    # the header, so each build gives the same bytes), the copyright in the
    # machine-readable format, and the program without its .comment section.
    find_program(M30_GZIP gzip REQUIRED)
    set(m30_gzipped)
    foreach(pair "doc/macro_30.1=macro_30.1" "packaging/debian/changelog=changelog")
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 from)
      list(GET pair 1 to)
      add_custom_command(
        OUTPUT ${M30_PACKAGE_DIR}/${to}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${from} ${M30_PACKAGE_DIR}/${to}
        COMMAND ${M30_GZIP} -9nf ${M30_PACKAGE_DIR}/${to}
        DEPENDS ${PROJECT_SOURCE_DIR}/${from}
        VERBATIM)
      list(APPEND m30_gzipped ${M30_PACKAGE_DIR}/${to}.gz)
    endforeach()
    add_custom_target(m30_deb_files ALL DEPENDS ${m30_gzipped})

    # The licence's paragraphs, each line indented by one blank and an empty
    # line as " .", as the copyright format writes a licence's text.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE m30_license)
    string(FIND "${m30_license}" "Permission is hereby granted" m30_grant_at)
    string(SUBSTRING "${m30_license}" ${m30_grant_at} -1 m30_grant)
    string(STRIP "${m30_grant}" m30_grant)
    string(REPLACE "\n\n" "\n.\n" m30_grant "${m30_grant}")
    string(REPLACE "\n" "\n " M30_LICENSE_PARAGRAPHS " ${m30_grant}")
    string(REGEX REPLACE "^Copyright \\([cC]\\) " "" M30_COPYRIGHT_YEARS_HOLDER "${M30_COPYRIGHT}")
    set(M30_PACKAGE_MAINTAINER "${M30_MAINTAINER}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                   ${M30_PACKAGE_DIR}/copyright @ONLY)

    set(m30_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_PACKAGE_NAME})
    install(FILES ${M30_PACKAGE_DIR}/macro_30.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${M30_PACKAGE_DIR}/changelog.gz ${M30_PACKAGE_DIR}/copyright
            DESTINATION ${m30_doc_dir})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            RENAME ${CPACK_DEBIAN_PACKAGE_NAME})
    # cpack strips the program; the compiler's .comment and .note go too, as
    # Debian's own packages have them removed.
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/macro_30\"
                    COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endif()

include(CPack)
