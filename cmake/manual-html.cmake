# Renders the manual page as one HTML file with its style inside, for the
# Windows .zip, with mandoc; fails on any warning about the page.
#
#   cmake -DMANDOC=PATH -DIN=PAGE -DOUT=FILE -P cmake/manual-html.cmake
#
# mandoc's HTML drops the empty lines of an example (.EX to .EE), which the
# program's texts have; each is given to it as a line of one unpaddable
# blank ("\ ") instead, which shows as the same empty line.
cmake_minimum_required(VERSION 3.25)
file(READ "${IN}" rest)
set(page "")
while(TRUE)
  string(FIND "${rest}" "\n.EX\n" start)
  if(start LESS 0)
    string(APPEND page "${rest}")
    break()
  endif()
  math(EXPR start "${start} + 5")
  string(SUBSTRING "${rest}" 0 ${start} before)
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "\n.EE\n" end)
  if(end LESS 0)
    message(FATAL_ERROR "${IN}: an .EX without its .EE")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} example)
  string(SUBSTRING "${rest}" ${end} -1 rest)
  set(example "\n${example}\n")
  # Twice, for empty lines that follow each other.
  string(REPLACE "\n\n" "\n\\ \n" example "${example}")
  string(REPLACE "\n\n" "\n\\ \n" example "${example}")
  string(REGEX REPLACE "^\n" "" example "${example}")
  string(REGEX REPLACE "\n$" "" example "${example}")
  string(APPEND page "${before}${example}")
endwhile()
file(WRITE "${OUT}.man" "${page}")

execute_process(COMMAND "${MANDOC}" -T html -W warning,stop "${OUT}.man"
                OUTPUT_FILE "${OUT}.part"
                RESULT_VARIABLE status)
file(REMOVE "${OUT}.man")
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "mandoc could not render ${IN} cleanly (status ${status})")
endif()
file(RENAME "${OUT}.part" "${OUT}")
